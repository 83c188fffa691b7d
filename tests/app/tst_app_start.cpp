// Program start through the network chooser: the chooser runs modally
// inside the main window's creation, as it does in the program.
#include "AppFixture.h"
#include "app/ClickableLabel.h"
#include "app/Guia1Page.h"
#include "app/Guia2Page.h"
#include "app/NetworkTableModel.h"
#include "app/ConnectionAdvice.h"
#include "app/ServerWaitBox.h"
#include "connection/DbError.h"
#include "app/TFrmEscolhaRede.h"
#include "connection/NetworkList.h"
#include "connection/OdbcConnectionString.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "util/Clock.h"
#include "util/Pause.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QAbstractButton>
#include <QCoreApplication>
#include <QScopeGuard>

#include <functional>

namespace {
// Each row is description, server, login and password. The tests rely on this order: row 0 is Loja
// Centro, and one Down key reaches Loja Norte, whose server is norte\SQL and login caixa.
const QList<QStringList> threeNetworks = {
    {QStringLiteral("Loja Centro"), QStringLiteral("centro,1433"), QStringLiteral("sa"), QStringLiteral("c1")},
    {QStringLiteral("Loja Norte"), QStringLiteral("norte\\SQL"), QStringLiteral("caixa"), QStringLiteral("n2")},
    {QStringLiteral("Depósito"), QStringLiteral("deposito,1401"), QStringLiteral("sa"), QStringLiteral("d3")},
};
}

// Each slot builds its own AppFixture. Its fake database, scripted dialogs and recorded end
// statuses are therefore fresh per test.
class TestAppStart : public QObject {
    Q_OBJECT
private slots:
    void oneNetworkConnectsByItselfAndShowsTheWindow();
    void severalNetworksWaitForTheUser();
    void enterConnectsToTheCurrentNetwork_data();
    void enterConnectsToTheCurrentNetwork();
    void failedConnectionShowsTheReasonAndEndsTheProgram();
    void connectionAdviceFollowsTheError_data();
    void connectionAdviceFollowsTheError();
    void atLoginWaitsForTheServer_data();
    void atLoginWaitsForTheServer();
    void closePictureAsksFirst_data();
    void closePictureAsksFirst();
    void unusableListSaysWhyAndEnds_data();
    void unusableListSaysWhyAndEnds();
    void chooserShowsTheWholeServerInATooltip();
};

void TestAppStart::oneNetworkConnectsByItselfAndShowsTheWindow()
{
    AppFixture f;
    // The fixed clock makes 17 May 2031 the start day, so all six date pickers and both queues can
    // be checked against that date. Clock::install(nullptr) after creation removes it.
    FixedClock clock(QDateTime(QDate(2031, 5, 17), QTime(9, 30)));
    Clock::install(&clock);
    f.db.printerGuia1 = QStringLiteral("Balcao");
    f.db.printerGuia2 = QStringLiteral("Expedicao");
    const QString list = f.writeNetworkList({{QStringLiteral("Loja"), QStringLiteral("embedded:loja"),
                                              QStringLiteral("sa"), QStringLiteral("pw")}});
    // makeWindow only builds the window from the list path. Creation, and with it the chooser,
    // starts in createWithChooser.
    auto window = f.makeWindow(list);

    bool armed = false;
    int interval = 0;
    bool connectedEarly = true;
    // The lambda runs while the chooser is shown modally inside the window's creation. It records
    // the chooser's state and then fires the close timer's tick directly instead of waiting a real
    // second.
    createWithChooser(*window, [&](TFrmEscolhaRede &chooser) {
        armed = chooser.TimerFechaTela.isActive();
        interval = chooser.TimerFechaTela.interval();
        // Read before the tick: with a single network, connecting waits for that tick.
        connectedEarly = f.dm->Conexao.isConnected();
        chooser.TimerFechaTelaTimer(); // the tick one second after the show
    });
    Clock::install(nullptr);

    QVERIFY(armed);
    QCOMPARE(interval, 1000);
    QVERIFY(!connectedEarly);
    // Exactly one connection is opened, to the one listed server.
    QCOMPARE(f.db.openedServers, QStringList{QStringLiteral("embedded:loja")});
    QCOMPARE(f.dm->Servidor, QStringLiteral("embedded:loja"));
    // The database name is VX_Principal, which appears nowhere in the network entry.
    QCOMPARE(f.dm->Conexao.database(), QStringLiteral("VX_Principal"));
    QVERIFY(window->isVisible());
    QVERIFY(window->firstShowDone());
    // The global chooser pointer is null again once the chooser has closed.
    QVERIFY(FrmEscolhaRede == nullptr);
    QVERIFY(f.endStatuses.isEmpty());
    QVERIFY(window->guia1().TimeGuia1Buscar_Ped.isActive());
    QVERIFY(window->guia1().TimeGuia1Listar_Reg.isActive());
    QVERIFY(window->guia2().TimeGuia2Buscar_Ped.isActive());
    // The auto-printer timer stays stopped while the other three timers run.
    QVERIFY(!window->guia1().TimeAuto_Impressora1.isActive());

    // The rest of the creation: the version text, the six pickers on the
    // start day, and the queues reading the same days.
    QCOMPARE(window->Label2->text(), QStringLiteral("V. 1.1.0.0"));
    // The version text is kept in the window's state as well as in the label.
    QCOMPARE(window->state().Versao, QStringLiteral("1.1.0.0"));
    const QDate day(2031, 5, 17);
    for (QDateEdit *picker : {window->TabGuia1->DtGuia1RegPendentes, window->TabGuia1->DtGuia1RegImpressos1,
                              window->TabGuia1->DtGuia1RegImpressos2, window->TabGuia2->DtGuia2RegPendentes,
                              window->TabGuia2->DtGuia2RegImpressos1, window->TabGuia2->DtGuia2RegImpressos2})
        QCOMPARE(picker->date(), day);
    QCOMPARE(window->guia1().DtGuia1RegPendentes, day);
    QCOMPARE(window->guia2().DtGuia2RegImpressos2, day);

    // Restoring the window later runs none of the first-show steps again.
    const qsizetype statements = f.db.statements.size();
    window->hide();
    window->show();
    QCOMPARE(f.db.statements.size(), statements);
}

void TestAppStart::severalNetworksWaitForTheUser()
{
    AppFixture f;
    auto window = f.makeWindow(f.writeNetworkList(threeNetworks));
    // The chooser's list, current row and timer are recorded while it is open, then checked after
    // it closes.
    QStringList descriptions;
    int currentRow = -1;
    bool armed = true;
    createWithChooser(*window, [&](TFrmEscolhaRede &chooser) {
        // The model's entries give the descriptions in file order.
        for (const NetworkEntry &e : chooser.FDMTbRedes->entries())
            descriptions << e.Descricao;
        currentRow = chooser.DBGrid1->currentIndex().row();
        armed = chooser.TimerFechaTela.isActive();
        // Let the event loop run a little: still nothing connects.
        QTest::qWait(50);
        chooser.Image3Click(); // leave: answered Yes by the scripted boxes
    });
    QCOMPARE(descriptions, (QStringList{QStringLiteral("Loja Centro"), QStringLiteral("Loja Norte"), QStringLiteral("Depósito")}));
    QCOMPARE(currentRow, 0);
    // With several networks the close timer is not armed; only the single-network case connects by
    // itself.
    QVERIFY(!armed);
    // Even after the 50 ms wait and leaving, no server was opened.
    QVERIFY(f.db.openedServers.isEmpty());
}

void TestAppStart::enterConnectsToTheCurrentNetwork_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Enter connects whatever modifiers are held. Keypad Enter is sent with KeypadModifier, the
    // way real keyboards send it.
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("Ctrl+Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
}

void TestAppStart::enterConnectsToTheCurrentNetwork()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    AppFixture f;
    auto window = f.makeWindow(f.writeNetworkList(threeNetworks));
    createWithChooser(*window, [&](TFrmEscolhaRede &chooser) {
        // Down moves the current row from 0 to 1, Loja Norte, so the open must go to norte\SQL
        // with login caixa.
        QTest::keyClick(chooser.DBGrid1, Qt::Key_Down);
        QTest::keyClick(chooser.DBGrid1, Qt::Key(key), modifiers);
    });
    QCOMPARE(f.db.openedServers, QStringList{QStringLiteral("norte\\SQL")});
    QCOMPARE(f.dm->Usuario_Banco, QStringLiteral("caixa"));
    QVERIFY(window->isVisible());
    QVERIFY(f.endStatuses.isEmpty());
}

void TestAppStart::failedConnectionShowsTheReasonAndEndsTheProgram()
{
    AppFixture f;
    // The fake database refuses this server. The refusal quoted in the box names the entry's login
    // 'sa'.
    f.db.refusedServers << QStringLiteral("centro,1433");
    const QString secret = QStringLiteral("s3gr3d0!");
    auto window = f.makeWindow(f.writeNetworkList(
        {{QStringLiteral("Loja"), QStringLiteral("centro,1433"), QStringLiteral("sa"), secret}}));
    // The single network connects on the tick, and that connection is refused.
    createWithChooser(*window, [&](TFrmEscolhaRede &chooser) { chooser.TimerFechaTelaTimer(); });

    // What to do first, in Portuguese; then the server's own words.
    QCOMPARE(f.dialogs.messages,
             QStringList{QStringLiteral("Erro ao conectar-se: O servidor recusou o usuário ou a senha desta rede. "
                                        "Confira-os na lista de redes do ERP ou com o responsável pelo servidor.\n\n"
                                        "Mensagem do sistema: Login failed for user 'sa'.")});
    // The list's password must not appear anywhere in the shown text.
    QVERIFY(!f.dialogs.messages.join(QString()).contains(secret));
    // The fixture records end status 1, and ApplicationEnd agrees that the program ended with a
    // non-zero status.
    QCOMPARE(f.endStatuses.value(0), 1);
    QVERIFY(ApplicationEnd::terminated());
    QVERIFY(ApplicationEnd::status() != 0);
    // The window never showed, so no queue started.
    QVERIFY(!window->isVisible());
    QVERIFY(!window->guia1().TimeGuia1Buscar_Ped.isActive());
    QVERIFY(FrmEscolhaRede == nullptr);
}

void TestAppStart::connectionAdviceFollowsTheError_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("serverLink");
    QTest::addColumn<bool>("encryptionRequired"); // by the network list
    QTest::addColumn<QString>("advice"); // start of the advice; empty: none
    const QString encryptionAdvice = QStringLiteral("A lista de redes exige conexão criptografada");
    // Each row is the driver's message, its error code, whether a server link was used, whether
    // the list requires encryption, and the expected advice prefix.
    QTest::newRow("login refused") << QStringLiteral("[FreeTDS][SQL Server]Login failed for user 'sa'.") << 18456 << true
                                   << false << QStringLiteral("O servidor recusou o usuário ou a senha");
    QTest::newRow("database not open to the login")
        << QStringLiteral("Cannot open database \"VX_Principal\" requested by the login.") << 4060 << true << false
        << QStringLiteral("O servidor respondeu, mas o usuário");
    // Code 0 with "Unable to connect" text: the advice is chosen from the message text, not only
    // from the code.
    QTest::newRow("server does not answer")
        << QStringLiteral("[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist") << 0
        << true << false << QStringLiteral("O servidor não respondeu.");
    // Requiring encryption does not change the advice when the server does not answer at all.
    QTest::newRow("server does not answer, encryption required")
        << QStringLiteral("[FreeTDS][SQL Server]Unable to connect: Adaptive Server is unavailable or does not exist") << 0
        << true << true << QStringLiteral("O servidor não respondeu.");
    // FreeTDS's words when the server cannot encrypt and the list requires it.
    QTest::newRow("FreeTDS: no encryption offered")
        << QStringLiteral("[FreeTDS][SQL Server]Adaptive Server connection failed [FreeTDS][SQL Server]Unable to "
                          "connect to data source")
        << 0 << true << true << encryptionAdvice;
    // A Microsoft driver's untrusted-certificate text leads to the same encryption advice as
    // FreeTDS's wording.
    QTest::newRow("Microsoft: certificate not trusted")
        << QStringLiteral("[Microsoft][ODBC Driver 18 for SQL Server]SSL Provider: The certificate chain was issued "
                          "by an authority that is not trusted.")
        << 0 << true << true << encryptionAdvice;
    // A refused login keeps the login advice even when the list requires encryption.
    QTest::newRow("login refused, encryption required")
        << QStringLiteral("Login failed for user 'sa'.") << 18456 << true << true
        << QStringLiteral("O servidor recusou o usuário ou a senha");
    // A missing ODBC driver is named, with what to install, and nothing
    // blames the server.
    QTest::newRow("ODBC driver missing")
        << OdbcConnectionString::missingDriverMessage(QStringLiteral("ODBC Driver 18 for SQL Server"), {}) << 0 << true
        << false << QString();
    // Refused before anything was sent, in words that already say what to do.
    QTest::newRow("no store of authorities on this workstation")
        << QStringLiteral("O repositório de certificados desta estação (/etc/ssl/certs/ca-certificates.crt) não foi "
                          "encontrado, então o certificado do servidor não pode ser conferido e nada foi enviado a ele.")
        << 0 << true << true << QString();
    // The embedded engine's own words already say what is wrong.
    QTest::newRow("embedded folder missing") << QStringLiteral("A pasta do banco de dados embutido \"x\" não existe.")
                                             << 0 << false << true << QString();
}

void TestAppStart::connectionAdviceFollowsTheError()
{
    QFETCH(QString, message);
    QFETCH(int, code);
    QFETCH(bool, serverLink);
    QFETCH(bool, encryptionRequired);
    QFETCH(QString, advice);
    // The error is built as a connection error carrying the message and the code from the row.
    const DbError error(message, DbError::Kind::Connect, code);
    const QString text = withConnectionAdvice(error, serverLink,
                                              encryptionRequired ? LinkEncryption::Required : LinkEncryption::Optional);
    // Without advice there is no "Mensagem do sistema" part: the text is the message alone.
    if (advice.isEmpty()) {
        QCOMPARE(text, message);
        return;
    }
    QVERIFY2(text.startsWith(advice), qPrintable(text));
    // With advice, the text is the advice, a blank line, "Mensagem do sistema: ", and then the
    // original message unchanged.
    QVERIFY(text.endsWith(QStringLiteral("\n\nMensagem do sistema: ") + message));
}

void TestAppStart::atLoginWaitsForTheServer_data()
{
    // What the person does while the box waits: nothing, a button.
    QTest::addColumn<QString>("action");
    // Each row names what the person does while the wait box is open. Every action except Fechar
    // must end connected.
    QTest::newRow("server up 2 minutes later: connects by itself") << QStringLiteral("wait");
    QTest::newRow("Tentar agora") << QStringLiteral("try now");
    QTest::newRow("Escolher outra rede") << QStringLiteral("choose");
    QTest::newRow("Fechar") << QStringLiteral("close");
}

void TestAppStart::atLoginWaitsForTheServer()
{
    QFETCH(QString, action);
    AppFixture f;
    // ManualPause replaces real waiting: each 30-second wait ends only when the test calls
    // finish(). The guard removes it on every exit.
    ManualPause pause;
    Pause::install(&pause);
    const auto restore = qScopeGuard([] { Pause::install(nullptr); });
    f.db.printerGuia1 = QStringLiteral("Balcao");
    f.db.refusedServers << QStringLiteral("centro,1433");
    // The refusal is the "server not answering" kind. With waitForServer set, it opens the wait
    // box instead of the error box.
    f.db.refusal = QStringLiteral("Unable to connect: Adaptive Server is unavailable or does not exist");
    TfrmBandeli::Services services;
    services.waitForServer = true;
    auto window = f.makeWindow(f.writeNetworkList(threeNetworks), services);
    int boxesWhileWaiting = -1;
    const auto click = [](QAbstractButton *button) {
        button->click();
        QCoreApplication::processEvents();
    };
    createWithChooser(*window, [&](TFrmEscolhaRede &chooser) {
        // Double-clicking connects to the current row 0, Loja Centro, whose server is refused.
        chooser.DBGrid1DblClick();
        ServerWaitBox *box = chooser.serverWaitBox();
        QVERIFY(box && box->isVisible());
        QVERIFY(box->text().startsWith(QStringLiteral("O servidor da rede \"Loja Centro\" ainda não responde.")));
        QVERIFY(box->text().contains(f.db.refusal));
        // The box states the 30 s interval, matching the 30000 ms pause it started.
        QVERIFY(box->text().contains(QStringLiteral("30 s")));
        QVERIFY(pause.running());
        QCOMPARE(pause.lastMilliseconds(), 30000);
        // Three more tries, 30 s apart, each one the same box.
        for (int i = 0; i < 3; ++i) {
            // Each finish ends one pause. The retry is refused again, and the same box stays open
            // for the next wait.
            pause.finish();
            QVERIFY(box->isVisible());
        }
        // Counts error boxes after four refusals; it must still be 0.
        boxesWhileWaiting = int(f.dialogs.messages.size());
        if (action == QLatin1String("wait")) {
            f.db.refusedServers.clear(); // the server is up
            pause.finish();
        } else if (action == QLatin1String("try now")) {
            // The first "Tentar agora" retries at once and is still refused, so the box stays and
            // waits again.
            click(box->tryNowButton());
            QVERIFY(box->isVisible()); // still refused: waits again
            f.db.refusedServers.clear();
            click(box->tryNowButton());
        } else if (action == QLatin1String("choose")) {
            // Choosing another network hides the box and returns to the chooser. Finishing the
            // pending pause afterwards must open nothing.
            click(box->chooseButton());
            QVERIFY(!box->isVisible());
            // The wait that was running tries nothing.
            f.db.refusedServers.clear();
            const qsizetype opened = f.db.openedServers.size();
            pause.finish();
            QCOMPARE(f.db.openedServers.size(), opened);
            QVERIFY(FrmEscolhaRede && FrmEscolhaRede->isVisible());
            // Down then double-click picks Loja Norte; the cleared refusals let it connect.
            QTest::keyClick(chooser.DBGrid1, Qt::Key_Down);
            chooser.DBGrid1DblClick();
        } else {
            // Fechar ends the program with status 0, as checked below, and no window is shown.
            click(box->closeButton());
        }
    });
    // No "Erro ao conectar-se" box at any time.
    QCOMPARE(boxesWhileWaiting, 0);
    QVERIFY(f.dialogs.messages.isEmpty());
    if (action == QLatin1String("close")) {
        QCOMPARE(f.endStatuses, QList<int>{0});
        QVERIFY(!window->isVisible());
        return;
    }
    QVERIFY(f.endStatuses.isEmpty());
    QVERIFY(window->isVisible());
    QVERIFY(window->guia1().TimeGuia1Buscar_Ped.isActive());
    // Exactly one open is recorded even after several refused tries, so only successful opens
    // appear in the list.
    QCOMPARE(f.db.openedServers,
             QStringList{action == QLatin1String("choose") ? QStringLiteral("norte\\SQL") : QStringLiteral("centro,1433")});
}

void TestAppStart::closePictureAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the chooser") << false;
    QTest::newRow("Yes ends the program") << true;
}

void TestAppStart::closePictureAsksFirst()
{
    QFETCH(bool, yes);
    AppFixture f;
    // The scripted answer is given to the single confirmation question.
    f.dialogs.answers << yes;
    auto window = f.makeWindow(f.writeNetworkList(threeNetworks));
    bool stillOpen = false;
    createWithChooser(*window, [&](TFrmEscolhaRede &chooser) {
        // Clicking the picture asks for confirmation before anything closes.
        QTest::mouseClick(chooser.Image3, Qt::LeftButton);
        stillOpen = FrmEscolhaRede && FrmEscolhaRede->isVisible();
        if (stillOpen)
            chooser.DBGrid1DblClick(); // leave by connecting
    });
    // Exactly one question is asked, with its title.
    QCOMPARE(f.dialogs.questions, QStringList{QStringLiteral("Confirmar fechamento do Módulo?")});
    QCOMPARE(f.dialogs.titles, QStringList{QStringLiteral("Atenção!")});
    QCOMPARE(stillOpen, !yes);
    QCOMPARE(ApplicationEnd::terminated(), yes);
    if (yes)
        QCOMPARE(ApplicationEnd::status(), 0);
    // The window shows only when the answer was No and the chooser then connected.
    QCOMPARE(window->isVisible(), !yes);
}

void TestAppStart::unusableListSaysWhyAndEnds_data()
{
    QTest::addColumn<int>("kind"); // 0: no file, 1: a file with these contents, 2: a path that cannot be read
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("says");
    QTest::newRow("missing file") << 0 << QByteArray() << QStringLiteral("não foi encontrado");
    QTest::newRow("empty file") << 1 << QByteArray() << QStringLiteral("não contém nenhuma rede");
    // Tags with no record end yield no network.
    QTest::newRow("no record end") << 1 << QByteArray("<Servidor>x,1</Servidor>\n<Descricao>Loja</Descricao>\n")
                                   << QStringLiteral("não contém nenhuma rede");
    // The length 12 is given explicitly because the bytes contain a NUL, which would otherwise end
    // the literal.
    QTest::newRow("binary garbage") << 1 << QByteArray("\x00\xff\xfe<Ser\x01vidor>\r\r\n", 12)
                                    << QStringLiteral("não contém nenhuma rede");
    // 30 MB with no line end is over the whole-file limit, and the message names the limit of
    // 1048576 bytes.
    QTest::newRow("tens of MB without a line end")
        << 1 << QByteArray(30 * 1024 * 1024, 'x') << QStringLiteral("limite de 1048576 bytes (1 MB)");
    QTest::newRow("a line past its limit") << 1 << QByteArray(8000, 'x') << QStringLiteral("linha 1 tem mais de");
    // A folder where the file should be: it exists but cannot be read as a
    // list, also for root, whom file permissions do not stop.
    QTest::newRow("unreadable") << 2 << QByteArray() << QStringLiteral("não pôde ser lido");
}

void TestAppStart::unusableListSaysWhyAndEnds()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, contents);
    QFETCH(QString, says);
    AppFixture f;
    // For kind 0 the path inside the fixture's folder is never created, so the file is missing.
    QString path = f.dir.filePath(QStringLiteral("ArqID7.txt"));
    if (kind == 1)
        path = f.writeFile(contents);
    else if (kind == 2)
        QVERIFY(QDir().mkpath(path));
    auto window = f.makeWindow(path);
    // FormCreate is called directly because no chooser ever opens to be driven.
    window->FormCreate();

    // One box naming the file and what to do, then a non-zero end; the
    // chooser does not wait for a choice that cannot be made.
    QCOMPARE(f.dialogs.messages.size(), 1);
    const QString box = f.dialogs.messages.first();
    QVERIFY2(box.contains(says), qPrintable(box));
    // The path is shown with native separators, so the check converts it the same way.
    QVERIFY2(box.contains(QDir::toNativeSeparators(path)), qPrintable(box));
    // Advice in the user's words, no command-line option.
    QVERIFY2(!box.contains(QStringLiteral("--")), qPrintable(box));
    QVERIFY2(box.contains(QStringLiteral("peça ao responsável")), qPrintable(box));
    // The box also names the default list location, where the list should be placed.
    QVERIFY2(box.contains(QDir::toNativeSeparators(NetworkList::defaultPath())), qPrintable(box));
    // Only on Windows does the ERP run on the workstation and write the list.
#ifdef Q_OS_WIN
    QVERIFY2(box.contains(QStringLiteral("Abra o ERP nesta estação")), qPrintable(box));
#else
    QVERIFY2(!box.contains(QStringLiteral("Abra o ERP")) && box.contains(QStringLiteral("copie o arquivo ArqID7.txt")),
             qPrintable(box));
#endif
    QCOMPARE(f.endStatuses.size(), 1);
    QVERIFY(f.endStatuses.first() != 0);
    QVERIFY(ApplicationEnd::terminated());
    QVERIFY(ApplicationEnd::status() != 0);
    // No chooser was ever left behind.
    QCOMPARE(FrmEscolhaRede, nullptr);
    QVERIFY(f.db.openedServers.isEmpty());
    QVERIFY(!window->isVisible());
}

void TestAppStart::chooserShowsTheWholeServerInATooltip()
{
    AppFixture f;
    // A long server name, certain to be wider than the server column.
    const QString server = QStringLiteral("servidor-da-loja-norte.exemplo.intranet\\SQLEXPRESS2019,14330");
    auto window = f.makeWindow(f.writeNetworkList({threeNetworks[0], {QStringLiteral("Norte"), server,
                                                                     QStringLiteral("sa"), QStringLiteral("x")}}));
    QString tip;
    int columnWidth = 0;
    int textWidth = 0;
    createWithChooser(*window, [&](TFrmEscolhaRede &chooser) {
        // FDMTbRedes is the chooser's NetworkTableModel; row 1 is the Norte entry.
        const QModelIndex cell = chooser.FDMTbRedes->index(1, NetworkTableModel::ServidorColumn);
        tip = cell.data(Qt::ToolTipRole).toString();
        columnWidth = chooser.DBGrid1->columnWidth(NetworkTableModel::ServidorColumn);
        // Width is measured with the cell's own FontRole font, so it matches what the grid draws.
        textWidth = QFontMetrics(cell.data(Qt::FontRole).value<QFont>()).horizontalAdvance(server);
        chooser.Image3Click();
    });
    QVERIFY(textWidth > columnWidth); // the cell cuts it...
    QCOMPARE(tip, server);            // ...and the tooltip shows it whole
}

QTEST_MAIN(TestAppStart)
#include "tst_app_start.moc"
