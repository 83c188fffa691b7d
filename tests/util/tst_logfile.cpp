// The rotated log file, with limits of a few bytes instead of a megabyte.
#include "util/Log.h"
#include "util/LogSetup.h"
#include "util/LogFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

namespace {
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray lineNumber(int n) { return QByteArray("line ") + QByteArray::number(n).rightJustified(3, '0') + '\n'; }
}

class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void rotatesBeforeTheLimitAndKeepsTheNewestFiles();
    void aLineLongerThanTheLimitStandsAlone();
    void rotationThatCannotMoveTheFileKeepsTheLimit();
    void createsItsFolderAndReportsAnUnwritablePath();
    void theLogIsTheUsersAlone();
    void defaultPathFollowsTheStateFolder_data();
    void defaultPathFollowsTheStateFolder();
    void defaultPathOnWindowsIsTheLocalApplicationData();
    void qtMessagesReachTheLogFile();
};

void TestLogFile::rotatesBeforeTheLimitAndKeepsTheNewestFiles()
{
    QTemporaryDir dir;
    // Nine bytes a line, three lines a file.
    LogFile log(dir.filePath(QStringLiteral("bandeli.log")), 27, 5);
    for (int n = 1; n <= 20; ++n)
        QVERIFY(log.append(lineNumber(n)));

    // 20 lines make 7 files of up to 3 lines; the two oldest are gone.
    QCOMPARE(contentOf(log.rotatedPath(0)), lineNumber(19) + lineNumber(20));
    QCOMPARE(contentOf(log.rotatedPath(1)), lineNumber(16) + lineNumber(17) + lineNumber(18));
    QCOMPARE(contentOf(log.rotatedPath(4)), lineNumber(7) + lineNumber(8) + lineNumber(9));
    QVERIFY(!QFile::exists(log.rotatedPath(5)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 5);
    for (int n = 0; n < 5; ++n)
        QVERIFY(QFileInfo(log.rotatedPath(n)).size() <= 27);
}

void TestLogFile::aLineLongerThanTheLimitStandsAlone()
{
    QTemporaryDir dir;
    LogFile log(dir.filePath(QStringLiteral("bandeli.log")), 10, 3);
    const QByteArray longLine(25, 'x');
    QVERIFY(log.append("short\n"));
    QVERIFY(log.append(longLine + '\n'));
    QVERIFY(log.append("after\n"));
    QCOMPARE(contentOf(log.rotatedPath(2)), QByteArray("short\n"));
    QCOMPARE(contentOf(log.rotatedPath(1)), longLine + '\n');
    QCOMPARE(contentOf(log.rotatedPath(0)), QByteArray("after\n"));
}

// A rotated name that cannot be taken (a folder with something in it, as
// a file held open elsewhere would be on Windows): the current file does
// not grow past the limit; it starts again empty.
void TestLogFile::rotationThatCannotMoveTheFileKeepsTheLimit()
{
    QTemporaryDir dir;
    LogFile log(dir.filePath(QStringLiteral("bandeli.log")), 27, 3);
    QVERIFY(QDir().mkpath(log.rotatedPath(1) + QStringLiteral("/held")));
    for (int n = 1; n <= 20; ++n) {
        QVERIFY(log.append(lineNumber(n)));
        QVERIFY(QFileInfo(log.rotatedPath(0)).size() <= 27);
    }
    QVERIFY(contentOf(log.rotatedPath(0)).endsWith(lineNumber(20)));
}

void TestLogFile::createsItsFolderAndReportsAnUnwritablePath()
{
    QTemporaryDir dir;
    LogFile nested(dir.filePath(QStringLiteral("state/bandeli/bandeli.log")));
    QVERIFY(nested.append("one\n"));
    QCOMPARE(contentOf(nested.path()), QByteArray("one\n"));

    // A folder standing where the file should be.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.log")));
    LogFile blocked(dir.filePath(QStringLiteral("taken.log")));
    QVERIFY(!blocked.append("two\n"));
}

void TestLogFile::theLogIsTheUsersAlone()
{
#if defined(Q_OS_WIN)
    QSKIP("Windows keeps a user's local application data to that user by its own access lists.");
#else
    constexpr QFile::Permissions file = QFile::ReadOwner | QFile::WriteOwner;
    constexpr QFile::Permissions folder = file | QFile::ExeOwner;
    const auto permissions = [folder](const QString &path) {
        // Qt adds the "user" bits beside the "owner" ones; only the owner's count here.
        return QFile::permissions(path) & (folder | QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                           | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    };
    QTemporaryDir dir;

    // Created here: every new folder and every file, rotated ones too.
    LogFile created(dir.filePath(QStringLiteral("state/bandeli/bandeli.log")), 10, 3);
    for (int n = 0; n < 4; ++n)
        QVERIFY(created.append("a line\n"));
    QCOMPARE(permissions(dir.filePath(QStringLiteral("state"))), folder);
    QCOMPARE(permissions(dir.filePath(QStringLiteral("state/bandeli"))), folder);
    for (int n = 0; n < 3; ++n)
        QCOMPARE(permissions(created.rotatedPath(n)), file);

    // Left readable by everybody by an older version: narrowed at the
    // first line; the folder only when it is the program's own.
    const QFile::Permissions wide = file | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions wideFolder = folder | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (const LogFile::Folder kind : {LogFile::Folder::OwnFolder, LogFile::Folder::Shared}) {
        const QString sub = dir.filePath(kind == LogFile::Folder::OwnFolder ? QStringLiteral("own") : QStringLiteral("shared"));
        QVERIFY(QDir().mkdir(sub));
        QVERIFY(QFile::setPermissions(sub, wideFolder));
        LogFile old(sub + QStringLiteral("/bandeli.log"), LogFile::defaultMaxBytes, 3, kind);
        for (int n = 0; n < 2; ++n) {
            QFile f(old.rotatedPath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.setPermissions(wide));
        }
        QVERIFY(old.append("a line\n"));
        QCOMPARE(permissions(old.rotatedPath(0)), file);
        QCOMPARE(permissions(old.rotatedPath(1)), file);
        QCOMPARE(permissions(sub), kind == LogFile::Folder::OwnFolder ? folder : wideFolder);
    }
#endif
}

void TestLogFile::defaultPathFollowsTheStateFolder_data()
{
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("set") << QByteArray("/srv/state") << QStringLiteral("/srv/state/bandeli/bandeli.log");
    QTest::newRow("unset") << QByteArray() << QDir::homePath() + QStringLiteral("/.local/state/bandeli/bandeli.log");
    QTest::newRow("relative is ignored") << QByteArray("state")
                                         << QDir::homePath() + QStringLiteral("/.local/state/bandeli/bandeli.log");
}

void TestLogFile::defaultPathFollowsTheStateFolder()
{
#if defined(Q_OS_WIN)
    QSKIP("the state folder is a freedesktop convention");
#endif
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    if (stateHome.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", stateHome);
    const QString path = defaultLogFilePath();
    qputenv("XDG_STATE_HOME", saved);
    QCOMPARE(path, expected);
}

void TestLogFile::defaultPathOnWindowsIsTheLocalApplicationData()
{
#if !defined(Q_OS_WIN)
    QSKIP("the local application data folder is Windows'");
#else
    // %LOCALAPPDATA%\Bandeli\bandeli.log, beside the user's data folder
    // %LOCALAPPDATA%\Bandeli\Banco, whatever the environment says.
    const QString local = QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA"));
    QVERIFY(!local.isEmpty());
    QCOMPARE(QDir::fromNativeSeparators(defaultLogFilePath()).toLower(),
             (local + QStringLiteral("/bandeli/bandeli.log")).toLower());
    QVERIFY(defaultLogFilePath().contains(QStringLiteral("/Bandeli/")));
#endif
}

QTEST_GUILESS_MAIN(TestLogFile)
void TestLogFile::qtMessagesReachTheLogFile()
{
    // A warning of Qt itself (here: a connection to a signal that does not
    // exist) lands in the program's log file, not only on a terminal.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bandeli.log"));
    setLogFile(path);
    installQtMessageHandler();
    const auto restore = qScopeGuard([] {
        qInstallMessageHandler(nullptr);
        setLogFile(QString());
    });
    QObject object;
    QObject::connect(&object, SIGNAL(noSuchSignal()), &object, SLOT(deleteLater()));
    qWarning("QODBC: driver warning %d", 7);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("bandeli: qt warning: QObject::connect: No such signal")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("bandeli: qt warning: QODBC: driver warning 7")));
}

#include "tst_logfile.moc"
