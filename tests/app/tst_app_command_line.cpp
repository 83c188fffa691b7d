// The program's command line: how arguments are read, and the program
// itself run for what ends before any window (help, version, mistakes,
// the autostart switch against a temporary home folder) and for where its
// log goes.
#include "app/CommandLine.h"
#include "app/CommandLineActions.h"
#include "app/DemoSetup.h"
#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "report/SqlBinder.h"
#include "util/Autostart.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>
#if !defined(Q_OS_WIN)
#include <sys/types.h>
#endif
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Path of the program under test, from the BANDELI_PROGRAM macro; most tests start it as a
// separate process.
const QString program = QStringLiteral(BANDELI_PROGRAM);

// status stays -1 when the run timed out or did not end normally, so comparing it with any real
// exit code fails.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// The program with its own home folder and no display.
Run runProgram(const QStringList &arguments, const QString &home, const QStringList &extraEnv = {})
{
    // Starts from the test's own environment and removes the display and XDG folder variables. The
    // program then falls back to folders under the given HOME and to the offscreen platform, and
    // leaves the real user's folders alone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each extra entry is NAME=VALUE, split at the first '='. For example, XDG_CONFIG_HOME=/tmp/c
    // sets that variable to /tmp/c, and any further '=' stays in the value. Extras are applied
    // after the removals, so they can put a removed variable back.
    for (const QString &pair : extraEnv)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run run;
    // At most twenty seconds; a process still running is killed and waited for, and the empty Run
    // is returned.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A run that ended by a crash or a signal reads as -1, not as whatever exit code QProcess
    // holds.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // UTF-8 into a pipe on every system, whatever the Windows code page.
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A missing or unreadable file gives an empty string, so the polling checks below simply keep
// waiting.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
}

// Most slots run the built program as a child process. parses, helpNamesTheFilesOfItsSystem and
// the two folder tests call the parsing and path functions directly.
class TestAppCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void helpVersionAndMistakes_data();
    void helpVersionAndMistakes();
    void helpNamesTheFilesOfItsSystem_data();
    void helpNamesTheFilesOfItsSystem();
    void autostartSwitchesTheUserEntry();
    void statusNeedsAClearNetwork_data();
    void statusNeedsAClearNetwork();
    void autostartHonoursTheConfigFolder();
    void logGoesToTheStateFolderWithoutATerminal();
    void windowsProgramFilesKeepsItsDataInTheUserFolder_data();
    void windowsProgramFilesKeepsItsDataInTheUserFolder();
    void installedProgramKeepsItsDataInTheUserFolder();
    void checkTemplatesOnTheDemo_data();
    void checkTemplatesOnTheDemo();
    void stopSignalEndsCleanly_data();
    void stopSignalEndsCleanly();
};

// --check-templates proves the templates the queues use against the demo's
// latest documents and says which fail, with the exit status.
void TestAppCommandLine::checkTemplatesOnTheDemo_data()
{
    // from and to are a text swapped inside the stored receipt template before the run; an empty
    // from leaves the shipped templates as they are.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("said");
    // All three shipped templates pass and the status is 0.
    QTest::newRow("shipped templates") << QString() << QString() << 0
                                       << QStringList{"1_1 1_1 Cupom de venda: ok (Venda nº", "1_2 1_2 Pedido: ok",
                                                      "2_1 2_1 Ordem de serviço: ok"};
    // Renaming the column the receipt reads makes only the receipt fail. The line names the band
    // and element and suggests the existing column, while the order template still passes and the
    // run returns templatesFailedStatus.
    QTest::newRow("misspelt column in the receipt")
        << "Venda.Cliente," << "Venda.Clientex," << CommandLineActions::templatesFailedStatus
        << QStringList{"1_1 1_1 Cupom de venda: ERRO: faixa 1 (title), elemento 6",
                       "a consulta \"Venda\" não tem a coluna \"Clientex\"; você quis dizer Venda.Cliente?",
                       "1_2 1_2 Pedido: ok"};
    // Adding a Setuser statement after the data view's query makes it more than a read; the check
    // refuses it and names the word where it stopped.
    QTest::newRow("data view that is not one read")
        << "Where M.Ordem = :Ordem_Registro" << "Where M.Ordem = :Ordem_Registro Setuser 'dbo'"
        << CommandLineActions::templatesFailedStatus
        << QStringList{"1_1 1_1 Cupom de venda: ERRO: a consulta \"Venda\" foi recusada: a consulta do relatório só pode "
                       "ler dados: parou em \"Setuser\""};
}

void TestAppCommandLine::checkTemplatesOnTheDemo()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, status);
    QFETCH(QStringList, said);
    QTemporaryDir home;
    // The demo lives under the temporary home, so each row starts from a freshly prepared store.
    const QString folder = home.filePath(QStringLiteral("demo"));
    DemoSetup::prepare(folder);
    // The change is made straight in the demo store before the program runs. The receipt
    // template's bytes (Template_Tipo '1_1') are read, the from text must be in them, and the
    // edited bytes are written back as a SQLite literal.
    if (!from.isEmpty()) {
        Conexao store;
        store.setServer(DemoStore::serverFor(folder));
        store.open();
        const ResultSet item = store.query(QStringLiteral(
            "Select I.item_id, I.template From VX_Principal..rb_item I Inner Join VX_Principal..VX_Bandeli_Template T "
            "On T.ID_Template = I.item_id Where T.Template_Tipo = '1_1'"));
        QByteArray bytes = item.bytes(0, QStringLiteral("template"));
        // If the shipped template no longer holds the text, this fails instead of letting the row
        // pass without any change.
        QVERIFY(bytes.contains(from.toUtf8()));
        bytes.replace(from.toUtf8(), to.toUtf8());
        store.execute(QStringLiteral("Update VX_Principal..rb_item Set template = %1 Where item_id = %2")
                          .arg(SqlBinder::literal(bytes, SqlBinder::Dialect::Sqlite))
                          .arg(item.value(0, QStringLiteral("item_id")).toLongLong()));
    }
    // The folder right after --demo makes the program use the store prepared above, not a new one.
    const Run run = runProgram({QStringLiteral("--check-templates"), QStringLiteral("--demo"), folder}, home.path());
    QCOMPARE(run.status, status);
    for (const QString &words : said)
        QVERIFY2(run.out.contains(words), qPrintable(run.out));
    // Exactly three line breaks, one line per template. So in the second row the column suggestion
    // shares the receipt's line.
    QCOMPARE(run.out.count(u'\n'), 3); // one line per template
}

void TestAppCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("demoFolder");
    QTest::addColumn<QString>("networkList");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<int>("autostart");
    QTest::addColumn<bool>("error");

    // Autostart is compared as an int because the data column holds ints.
    const int unchanged = int(CommandLine::Autostart::Unchanged);
    QTest::newRow("nothing") << QStringList() << false << QString() << QString() << QString() << unchanged << false;
    QTest::newRow("demo") << QStringList{"--demo"} << true << QString() << QString() << QString() << unchanged << false;
    // A word right after --demo is taken as its folder.
    QTest::newRow("demo folder") << QStringList{"--demo", "/tmp/x"} << true << "/tmp/x" << QString() << QString()
                                 << unchanged << false;
    // --demo followed by another option leaves the folder empty, and options may come in any
    // order.
    QTest::newRow("demo then list") << QStringList{"--demo", "--network-list", "/l.txt"} << true << QString()
                                    << "/l.txt" << QString() << unchanged << false;
    QTest::newRow("list then demo folder") << QStringList{"--network-list", "/l.txt", "--demo", "d"} << true << "d"
                                           << "/l.txt" << QString() << unchanged << false;
    QTest::newRow("log file") << QStringList{"--log-file", "/var/x.log"} << false << QString() << QString()
                              << "/var/x.log" << unchanged << false;
    // --log-file=PATH reads the same as --log-file PATH.
    QTest::newRow("log file with =") << QStringList{"--log-file=/var/x.log"} << false << QString() << QString()
                                     << "/var/x.log" << unchanged << false;
    QTest::newRow("autostart on") << QStringList{"--autostart", "on"} << false << QString() << QString() << QString()
                                  << int(CommandLine::Autostart::On) << false;
    QTest::newRow("autostart off") << QStringList{"--autostart", "off"} << false << QString() << QString()
                                   << QString() << int(CommandLine::Autostart::Off) << false;
    // Any word other than on or off after --autostart is an error.
    QTest::newRow("autostart maybe") << QStringList{"--autostart", "maybe"} << false << QString() << QString()
                                     << QString() << unchanged << true;
    QTest::newRow("list without path") << QStringList{"--network-list"} << false << QString() << QString()
                                       << QString() << unchanged << true;
    QTest::newRow("unknown") << QStringList{"--print"} << false << QString() << QString() << QString() << unchanged
                             << true;
    // A bare word is accepted only as the folder right after --demo; a second one is an error even
    // then.
    QTest::newRow("folder without demo") << QStringList{"folder"} << false << QString() << QString() << QString()
                                         << unchanged << true;
    QTest::newRow("two folders") << QStringList{"--demo", "a", "b"} << true << QString() << QString() << QString()
                                 << unchanged << true;
}

void TestAppCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    const CommandLine line = CommandLine::parse(arguments);
    // The other columns are compared only when parsing succeeded; on an error the row's remaining
    // values are not looked at.
    QTEST(!line.error.isEmpty(), "error");
    if (!line.error.isEmpty())
        return;
    QTEST(line.demo, "demo");
    QTEST(line.demoFolder, "demoFolder");
    QTEST(line.networkListPath, "networkList");
    QTEST(line.logFilePath, "logFile");
    QTEST(int(line.autostart), "autostart");
}

void TestAppCommandLine::helpVersionAndMistakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--autostart on|off" << QString();
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "--log-file CAMINHO" << QString();
#if defined(Q_OS_WIN)
    QTest::newRow("help names this system's log") << QStringList{"--help"} << 0
                                                  << "%LOCALAPPDATA%\\Bandeli\\bandeli.log" << QString();
#else
    QTest::newRow("help names this system's log") << QStringList{"--help"} << 0
                                                  << "~/.local/state/bandeli/bandeli.log" << QString();
#endif
    // The version line is the program name, the build's version and a newline.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "bandeli " BANDELI_VERSION "\n" << QString();
    // Each mistake leaves standard output empty, returns badArgumentsStatus and explains itself on
    // standard error.
    QTest::newRow("unknown") << QStringList{"--bogus"} << CommandLineActions::badArgumentsStatus << QString()
                             << QString::fromUtf8("opção desconhecida: --bogus");
    QTest::newRow("bad autostart") << QStringList{"--autostart", "sim"} << CommandLineActions::badArgumentsStatus
                                   << QString() << "--autostart precisa de on ou off";
    // A name made only of a space counts as no name.
    QTest::newRow("network without a name") << QStringList{"--network", " "} << CommandLineActions::badArgumentsStatus
                                            << QString() << "--network precisa";
}

void TestAppCommandLine::helpVersionAndMistakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir home;
    const Run run = runProgram(arguments, home.path());
    QTEST(run.status, "status");
    // An empty expected text requires an empty stream; otherwise the stream only has to contain
    // it.
    QVERIFY2(out.isEmpty() ? run.out.isEmpty() : run.out.contains(out), qPrintable(run.out));
    QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.contains(err), qPrintable(run.err));
    // Nothing of these writes into the home folder.
    QVERIFY(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// A monitor runs --status unattended: it never waits in a chooser; a list
// of several networks needs --network, and a network not in the list is
// said.
void TestAppCommandLine::statusNeedsAClearNetwork_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("err");
    // Two networks and no --network gives status 2.
    QTest::newRow("two networks, none named") << QStringList() << 2 << "diga qual com --network";
    QTest::newRow("a network not in the list") << QStringList{"--network", "Matriz"} << 2
                                               << QString::fromUtf8("a rede \"Matriz\" não está na lista");
    // With a network named, the run gets as far as connecting; the embedded path does not exist,
    // and the row expects status 1 and a connection error.
    QTest::newRow("a server that does not answer")
        << QStringList{"--network", "2"} << 1 << "Erro ao conectar-se";
}

void TestAppCommandLine::statusNeedsAClearNetwork()
{
    QFETCH(QStringList, extra);
    QFETCH(QString, err);
    QTemporaryDir home;
    const QString list = home.filePath(QStringLiteral("redes.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two records of only Servidor and Descricao, each closed by </CONEXAO>; the second also
    // carries Filial 2. Both point at the same embedded path "nada", which is never created under
    // the fresh home.
    file.write("<Servidor>embedded:" + home.filePath(QStringLiteral("nada")).toUtf8() + "</Servidor>"
               "<Descricao>Loja 1</Descricao></CONEXAO>\n"
               "<Servidor>embedded:" + home.filePath(QStringLiteral("nada")).toUtf8() + "</Servidor>"
               "<Descricao>Loja 2</Descricao><Filial>2</Filial></CONEXAO>\n");
    file.close();
    const Run run = runProgram(QStringList{"--status", "--network-list", list} + extra, home.path());
    QTEST(run.status, "status");
    QVERIFY2(run.err.contains(err), qPrintable(run.err));
    // None of these failures writes to standard output.
    QVERIFY(run.out.isEmpty());
}

void TestAppCommandLine::helpNamesTheFilesOfItsSystem_data()
{
    QTest::addColumn<int>("platform");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("foreign");
    // Each system's usage must name its own three places and none of the other system's path
    // signs. Linux text has no backslash, %LOCALAPPDATA% or HKCU, and Windows text has no forward
    // slash at all.
    QTest::newRow("Linux") << int(CommandLine::Platform::Linux)
                           << QStringList{"~/.local/state/bandeli/bandeli.log", "~/.config/Merkan7/ArqID7.txt",
                                          "~/.config/autostart/bandeli.desktop"}
                           << QStringList{"\\", "%LOCALAPPDATA%", "HKCU"};
    QTest::newRow("Windows") << int(CommandLine::Platform::Windows)
                             << QStringList{"%LOCALAPPDATA%\\Bandeli\\bandeli.log", "C:\\Merkan7\\ArqID7.txt",
                                            "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"}
                             << QStringList{"~/", ".local", ".config", "/"};
}

void TestAppCommandLine::helpNamesTheFilesOfItsSystem()
{
    QFETCH(int, platform);
    QFETCH(QStringList, named);
    QFETCH(QStringList, foreign);
    // usage takes the platform as an argument, so both texts are checked whatever system the tests
    // run on.
    const QString text = CommandLine::usage(CommandLine::Platform(platform));
    for (const QString &path : named)
        QVERIFY2(text.contains(path), qPrintable(path));
    for (const QString &path : foreign)
        QVERIFY2(!text.contains(path), qPrintable(path));
}

void TestAppCommandLine::autostartSwitchesTheUserEntry()
{
#if defined(Q_OS_WIN)
    // The current user's Run value; whatever it held is put back at the end.
    QTemporaryDir home;
    // Opens the same registry key and value that the child process writes.
    QSettings run(QString::fromUtf16(Autostart::runKey), QSettings::NativeFormat);
    const QString name = QString::fromUtf16(Autostart::runValueName);
    const QVariant before = run.value(name);
    Run started = runProgram({QStringLiteral("--autostart"), QStringLiteral("on")}, home.path());
    QCOMPARE(started.status, 0);
    // sync rereads the stored settings, so the value the child wrote becomes visible here.
    run.sync();
    QCOMPARE(run.value(name).toString(), Autostart::runCommand(QFileInfo(program).absoluteFilePath()));
    started = runProgram({QStringLiteral("--autostart"), QStringLiteral("off")}, home.path());
    QCOMPARE(started.status, 0);
    run.sync();
    QVERIFY(!run.contains(name));
    // Only a value that existed before is put back; with none, the off run has already left it
    // absent.
    if (before.isValid())
        run.setValue(name, before);
#else
    QTemporaryDir home;
    // runProgram removes XDG_CONFIG_HOME, so the entry lands under HOME/.config.
    const QString entry = home.filePath(QStringLiteral(".config/autostart/bandeli.desktop"));

    Run run = runProgram({QStringLiteral("--autostart"), QStringLiteral("on")}, home.path());
    QCOMPARE(run.status, 0);
    {
        // The desktop entry is read as INI; its Desktop Entry group holds Type, Exec and, once
        // switched off, Hidden.
        QSettings desktop(entry, QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        QCOMPARE(desktop.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
        // Started at login, it waits for the server instead of ending.
        QCOMPARE(desktop.value(QStringLiteral("Exec")).toString(),
                 QFileInfo(program).absoluteFilePath() + QStringLiteral(" --at-login"));
        QVERIFY(!desktop.contains(QStringLiteral("Hidden")));
    }

    // Off hides the system-wide entry of the same name for this user; on
    // again brings the user entry back.
    run = runProgram({QStringLiteral("--autostart"), QStringLiteral("off")}, home.path());
    QCOMPARE(run.status, 0);
    // Off keeps the file and writes Hidden=true in it rather than deleting it.
    QVERIFY(readFile(entry).contains(QStringLiteral("\nHidden=true\n")));
    QCOMPARE(runProgram({QStringLiteral("--autostart"), QStringLiteral("on")}, home.path()).status, 0);
    QVERIFY(!readFile(entry).contains(QStringLiteral("Hidden")));

    // A home folder that cannot take the entry: the status tells.
    QTemporaryDir blockedHome;
    QFile blocker(blockedHome.filePath(QStringLiteral(".config")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    run = runProgram({QStringLiteral("--autostart"), QStringLiteral("on")}, blockedHome.path());
    QCOMPARE(run.status, CommandLineActions::autostartFailedStatus);
    QVERIFY(!run.err.isEmpty());
#endif
}

void TestAppCommandLine::autostartHonoursTheConfigFolder()
{
#if defined(Q_OS_WIN)
    QSKIP("the config folder is a freedesktop convention");
#endif
    QTemporaryDir home;
    QTemporaryDir config;
    // XDG_CONFIG_HOME is given back after runProgram removes it. The entry must land there, and
    // HOME must get no .config at all.
    const Run run = runProgram({QStringLiteral("--autostart"), QStringLiteral("on")}, home.path(),
                               {QStringLiteral("XDG_CONFIG_HOME=") + config.path()});
    QCOMPARE(run.status, 0);
    QVERIFY(QFile::exists(config.filePath(QStringLiteral("autostart/bandeli.desktop"))));
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral(".config"))));
}

void TestAppCommandLine::logGoesToTheStateFolderWithoutATerminal()
{
    // Standard error is a pipe here, as when the desktop starts the
    // program; --log-file adds a second file.
    QTemporaryDir home;
    const QString extra = home.filePath(QStringLiteral("extra/run.log"));
    // Built by hand rather than through runProgram, because this run does not end by itself and is
    // killed once the log line shows. Only XDG_STATE_HOME among the XDG variables is removed.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("--demo"), home.filePath(QStringLiteral("demo")), QStringLiteral("--log-file"), extra});
    QVERIFY(process.waitForStarted());
    // Polls for up to thirty seconds until the extra file logs the connection; the same line must
    // also have reached standard error, which is a pipe here.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(extra).contains(QStringLiteral("connected to")), 30000);
    process.kill();
    process.waitForFinished();
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("connected to")));

#if defined(Q_OS_WIN)
    // Without --log-file the log goes to the user's own local application
    // data folder, which a test cannot point elsewhere (tst_logfile names it).
    return;
#endif
    // The usual place under HOME, reached because XDG_STATE_HOME is removed.
    const QString stateLog = home.filePath(QStringLiteral(".local/state/bandeli/bandeli.log"));
    QVERIFY(!QFile::exists(stateLog)); // --log-file replaces the usual place

    QProcess second;
    second.setProcessEnvironment(env);
    // A second run on the same demo folder without --log-file; now the state folder must get the
    // log.
    second.start(program, {QStringLiteral("--demo"), home.filePath(QStringLiteral("demo"))});
    QVERIFY(second.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(readFile(stateLog).contains(QStringLiteral("connected to")), 30000);
    second.kill();
    second.waitForFinished();
}

void TestAppCommandLine::windowsProgramFilesKeepsItsDataInTheUserFolder_data()
{
    QTest::addColumn<QString>("executableFolder");
    QTest::addColumn<bool>("installed");
    // Matching ignores letter case and slash direction, and accepts deeper folders under a root.
    QTest::newRow("installed") << "C:\\Program Files\\Bandeli" << true;
    QTest::newRow("forward slashes, other case") << "c:/program files/Bandeli" << true;
    QTest::newRow("deeper, spaces and letters beyond ASCII") << "C:\\Program Files\\Lojas São João\\Bandeli" << true;
    QTest::newRow("x86 folder") << "C:\\Program Files (x86)\\Bandeli" << true;
    // The root must be followed by a separator, so a folder whose name merely starts the same does
    // not count.
    QTest::newRow("a sibling that starts alike") << "C:\\Program Files Extra\\Bandeli" << false;
    QTest::newRow("copied elsewhere") << "D:\\Lojas\\São João\\Bandeli" << false;
}

void TestAppCommandLine::windowsProgramFilesKeepsItsDataInTheUserFolder()
{
    QFETCH(QString, executableFolder);
    QFETCH(bool, installed);
    // The empty root in the middle is part of the input; the rows that must not match show that
    // nothing matches through it.
    const QStringList roots{QStringLiteral("C:\\Program Files"), QString(), QStringLiteral("C:\\Program Files (x86)")};
    const QString folder = CommandLineActions::windowsInstalledProgramFolder(executableFolder, roots);
    if (!installed) {
        QVERIFY2(folder.isEmpty(), qPrintable(folder));
        return;
    }
    // An installed program's data goes to the program's own folder under the user's generic data
    // location.
    QCOMPARE(folder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Bandeli"));
}

void TestAppCommandLine::installedProgramKeepsItsDataInTheUserFolder()
{
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("usr/bin"));
    QVERIFY(QDir().mkpath(bin));
    // An empty install folder, or an executable folder other than the install folder, gives an
    // empty result.
    QVERIFY(CommandLineActions::installedProgramFolder(bin, QString()).isEmpty());
    QVERIFY(CommandLineActions::installedProgramFolder(dir.path(), bin).isEmpty());
    // A trailing slash still counts as the same folder; the result ends in /bandeli and lies
    // outside the temporary tree.
    const QString folder = CommandLineActions::installedProgramFolder(bin + QStringLiteral("/"), bin);
    QVERIFY(folder.endsWith(QStringLiteral("/bandeli")));
    QVERIFY(!folder.startsWith(dir.path()));
}

void TestAppCommandLine::stopSignalEndsCleanly_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<QString>("reason");
    // The log must give each signal's name as the reason for ending.
    QTest::newRow("SIGTERM") << SIGTERM << QStringLiteral("ending: SIGTERM");
    QTest::newRow("SIGINT") << SIGINT << QStringLiteral("ending: SIGINT");
#ifdef SIGHUP // a terminal closed; Windows has no such signal
    QTest::newRow("SIGHUP") << SIGHUP << QStringLiteral("ending: SIGHUP");
#endif
}

void TestAppCommandLine::stopSignalEndsCleanly()
{
#if defined(Q_OS_WIN)
    QSKIP("POSIX signals");
#else
    // The demo prints by itself; the signal comes once it has printed.
    QFETCH(int, signalNumber);
    QFETCH(QString, reason);
    QTemporaryDir home;
    // The child's output is not read, so the log file is how the test follows it.
    const QString log = home.filePath(QStringLiteral("run.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("--demo"), home.filePath(QStringLiteral("demo")), QStringLiteral("--log-file"), log});
    QVERIFY(process.waitForStarted());
    // Waits up to a minute for the demo to print a document by itself, so the signal arrives while
    // the queues are working.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(log).contains(QStringLiteral("marked printed")), 60000);
    ::kill(pid_t(process.processId()), signalNumber);
    // The program must end by itself within thirty seconds, with NormalExit and status 0; a signal
    // left unhandled would give CrashExit.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString text = readFile(log);
    QVERIFY2(text.contains(reason), qPrintable(text.right(2000)));
    // The ending must also release the claim and lock before exit.
    QVERIFY(text.contains(QStringLiteral("ended: claim and lock released")));
#endif
}

// A main without GUI; only the child processes get the offscreen platform.
QTEST_GUILESS_MAIN(TestAppCommandLine)
#include "tst_app_command_line.moc"
