// A workstation that starts Bandeli at login before its server answers:
// the chooser waits, tries again every 30 s (the pause seam stands in for
// the time) and connects by itself once the server is up, then the queue
// prints. A manual start against the same absent server still ends with
// status 1. The "server" is the loopback TDS peer on the demo store's
// files, reached through Qt's ODBC driver, unixODBC and FreeTDS.
#include "TdsPeer.h"
#include "SqlEngineBackend.h"

#include "app/ApplicationEnd.h"
#include "app/DemoSetup.h"
#include "app/ServerWaitBox.h"
#include "app/TFrmEscolhaRede.h"
#include "app/TfrmBandeli.h"
#include "connection/ConnectionSettings.h"
#include "connection/OdbcConnectionString.h"
#include "connection/SqliteEngine.h"
#include "connection/TDM.h"
#include "queue/Guia1.h"
#include "tests/app/RecordingPrinting.h"
#include "util/Log.h"
#include "util/Pause.h"
#include "util/UserDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
const QString user = QStringLiteral("sa");
const QString password = QStringLiteral("Loja-2026");

// The store's SQL Server, started when the test says so.
std::unique_ptr<TdsPeer> storeServer(const QString &folder)
{
    return std::make_unique<TdsPeer>(
        [folder]() -> std::unique_ptr<PeerBackend> {
            ConnectionSettings embedded;
            embedded.server = ConnectionSettings::embeddedPrefix + folder;
            return std::make_unique<SqlEngineBackend>(std::make_unique<SqliteEngine>(), embedded);
        },
        user, password);
}
}

class TestWireAutostart : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void atLoginConnectsOnceTheServerIsUpAndPrints();
    void manualStartAgainstAnAbsentServerEndsWithStatus1();

private:
    // Runs the window's creation; `act` runs inside the chooser's modal loop.
    void create(TfrmBandeli &window, const std::function<void(TFrmEscolhaRede &)> &act);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_store;
    QString m_list;
    quint16 m_port = 0;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QList<int> m_ends;
    std::unique_ptr<TDM> m_dm;
    RecordingPrinting m_printing;
};

void TestWireAutostart::initTestCase()
{
    setLogEnabled(false);
    if (OdbcConnectionString::canListDrivers()
        && !OdbcConnectionString::installedDrivers().contains(OdbcConnectionString::defaultDriver(), Qt::CaseInsensitive))
        QFAIL("The FreeTDS ODBC driver is not registered (run tools/register-freetds.sh).");
}

void TestWireAutostart::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = m_dir->filePath(QStringLiteral("loja"));
    DemoSetup::prepare(m_store);
    // A port that nothing listens on until the server starts.
    auto probe = storeServer(m_store);
    probe->start();
    m_port = probe->port();
    probe->stop();
    m_list = m_dir->filePath(QStringLiteral("ArqID7.txt"));
    QFile file(m_list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<CONEXAO>\n<Servidor>127.0.0.1,%1</Servidor>\n<Usuario>%2</Usuario>\n<Senha>%3</Senha>\n"
                              "<Descricao>Loja Centro</Descricao>\n</CONEXAO>\n")
                   .arg(m_port)
                   .arg(user, password)
                   .toUtf8());
    file.close();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    UserDialogs::install(m_dialogs.get());
    m_ends.clear();
    ApplicationEnd::reset();
    ApplicationEnd::setObserver([this](int status) { m_ends << status; });
    TDM::setExecutableFolderForTesting(m_dir->path());
    m_dm = std::make_unique<TDM>();
    m_dm->DataModuleCreate();
    DM = m_dm.get();
    m_printing.requests.clear();
}

void TestWireAutostart::cleanup()
{
    DM = nullptr;
    m_dm.reset();
    ApplicationEnd::setObserver(nullptr);
    ApplicationEnd::reset();
    UserDialogs::install(nullptr);
    m_dialogs.reset();
    TDM::setExecutableFolderForTesting(QString());
    m_dir.reset();
}

void TestWireAutostart::create(TfrmBandeli &window, const std::function<void(TFrmEscolhaRede &)> &act)
{
    QTimer::singleShot(0, [act] {
        if (FrmEscolhaRede)
            act(*FrmEscolhaRede);
    });
    window.FormCreate();
}

void TestWireAutostart::atLoginConnectsOnceTheServerIsUpAndPrints()
{
    ManualPause pause;
    Pause::install(&pause);
    const auto restore = qScopeGuard([] { Pause::install(nullptr); });
    TfrmBandeli::Services services;
    services.networkListPath = m_list;
    services.waitForServer = true;
    TfrmBandeli window(*m_dm, m_printing, services);
    frmBandeli = &window;
    std::unique_ptr<TdsPeer> server;
    create(window, [&](TFrmEscolhaRede &chooser) {
        chooser.TimerFechaTelaTimer();
        QVERIFY(chooser.serverWaitBox() && chooser.serverWaitBox()->isVisible());
        // 30 s, then 60 s after the start: still nobody answers.
        pause.finish();
        QVERIFY(chooser.serverWaitBox()->isVisible());
        QCOMPARE(pause.lastMilliseconds(), 30000);
        // The server comes up; the next try connects by itself.
        server = storeServer(m_store);
        server->start(m_port);
        pause.finish();
    });
    frmBandeli = nullptr;
    QVERIFY(m_dialogs->messages.isEmpty());
    QVERIFY(m_ends.isEmpty());
    QVERIFY(window.isVisible());
    QVERIFY(m_dm->Conexao.isConnected());
    QVERIFY(window.guia1().TimeGuia1Buscar_Ped.isActive());

    // The queue works over the link: the demo's settled sales of today
    // are queued, listed and the first one printed and marked.
    Guia1 &guia = window.guia1();
    guia.CBoxGuia1PrintAuto = true;
    guia.TimeGuia1Buscar_PedTimer();
    guia.TimeGuia1Listar_RegTimer();
    QVERIFY(guia.pendentes().rowCount() > 0);
    guia.TimeAuto_Impressora1Timer();
    QCOMPARE(m_printing.requests.size(), 1);
    QVERIFY(server->batchesContaining(QStringLiteral("Set Impresso = GetDate()")) >= 1);
    m_dm->Conexao.close();
}

void TestWireAutostart::manualStartAgainstAnAbsentServerEndsWithStatus1()
{
    TfrmBandeli::Services services;
    services.networkListPath = m_list;
    TfrmBandeli window(*m_dm, m_printing, services);
    frmBandeli = &window;
    create(window, [](TFrmEscolhaRede &chooser) { chooser.TimerFechaTelaTimer(); });
    frmBandeli = nullptr;
    QCOMPARE(m_ends, QList<int>{1});
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().startsWith(QStringLiteral("Erro ao conectar-se: O servidor não respondeu.")),
             qPrintable(m_dialogs->messages.first()));
    QVERIFY(!window.isVisible());
}

QTEST_MAIN(TestWireAutostart)
#include "tst_wire_autostart.moc"
