// A network the store marks as needing an encrypted link, against a
// server that cannot encrypt (the loopback TDS peer answers the
// pre-login "encryption not supported"), through Qt's ODBC driver,
// unixODBC and FreeTDS: with encryption required nothing reaches the
// login and the person reads why; without it the console connects as it
// always did; a setting that cannot be read as written refuses the list
// before anything is sent.
#include "TdsPeer.h"
#include "SqlEngineBackend.h"

#include "app/ApplicationEnd.h"
#include "app/DemoSetup.h"
#include "app/TFrmEscolhaRede.h"
#include "app/TfrmBandeli.h"
#include "connection/ConnectionSettings.h"
#include "connection/OdbcConnectionString.h"
#include "connection/SqliteEngine.h"
#include "connection/TDM.h"
#include "tests/app/RecordingPrinting.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
const QString user = QStringLiteral("sa");
const QString password = QStringLiteral("Loja-2026");
}

class TestWireEncryption : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requiredEncryptionAgainstAServerThatCannot_data();
    void requiredEncryptionAgainstAServerThatCannot();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdsPeer> m_server;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QList<int> m_ends;
    std::unique_ptr<TDM> m_dm;
    RecordingPrinting m_printing;
};

void TestWireEncryption::initTestCase()
{
    setLogEnabled(false);
    if (OdbcConnectionString::detectClosingBrace(OdbcConnectionString::defaultDriver())
        == OdbcConnectionString::ClosingBrace::Unknown)
        QFAIL("The FreeTDS ODBC driver is not registered (run tools/register-freetds.sh).");
}

void TestWireEncryption::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString store = m_dir->filePath(QStringLiteral("loja"));
    DemoSetup::prepare(store);
    m_server = std::make_unique<TdsPeer>(
        [store]() -> std::unique_ptr<PeerBackend> {
            ConnectionSettings embedded;
            embedded.server = ConnectionSettings::embeddedPrefix + store;
            return std::make_unique<SqlEngineBackend>(std::make_unique<SqliteEngine>(), embedded);
        },
        user, password);
    m_server->start();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    UserDialogs::install(m_dialogs.get());
    m_ends.clear();
    ApplicationEnd::reset();
    ApplicationEnd::setObserver([this](int status) { m_ends << status; });
    TDM::setExecutableFolderForTesting(m_dir->path());
    m_dm = std::make_unique<TDM>();
    m_dm->DataModuleCreate();
    DM = m_dm.get();
}

void TestWireEncryption::cleanup()
{
    DM = nullptr;
    m_dm.reset();
    m_server.reset();
    ApplicationEnd::setObserver(nullptr);
    ApplicationEnd::reset();
    UserDialogs::install(nullptr);
    m_dialogs.reset();
    TDM::setExecutableFolderForTesting(QString());
    m_dir.reset();
}

void TestWireEncryption::requiredEncryptionAgainstAServerThatCannot_data()
{
    QTest::addColumn<QString>("setting"); // the line written into the record
    QTest::addColumn<QString>("box");     // start of the one box; empty: connects
    QTest::addColumn<bool>("reachesServer");

    const QString refused = QStringLiteral(
        "Erro ao conectar-se: A lista de redes exige conexão criptografada com este servidor, e ela não pôde ser "
        "estabelecida");
    const QString unreadable = QStringLiteral("O arquivo da lista de redes não pôde ser lido:");
    QTest::newRow("no setting: connects as before") << QString() << QString() << true;
    QTest::newRow("opcional: connects as before")
        << QStringLiteral("<Criptografia>opcional</Criptografia>") << QString() << true;
    QTest::newRow("exigir: refused before the login")
        << QStringLiteral("<Criptografia>exigir</Criptografia>") << refused << true;
    QTest::newRow("exigir-sem-validar: refused before the login")
        << QStringLiteral("<Criptografia>exigir-sem-validar</Criptografia>") << refused << true;
    QTest::newRow("bad value: nothing sent")
        << QStringLiteral("<Criptografia>exijir</Criptografia>") << unreadable << false;
    QTest::newRow("tag misspelt: nothing sent")
        << QStringLiteral("<Criptografa>exigir</Criptografa>") << unreadable << false;
}

void TestWireEncryption::requiredEncryptionAgainstAServerThatCannot()
{
    QFETCH(QString, setting);
    QFETCH(QString, box);
    QFETCH(bool, reachesServer);
    const QString list = m_dir->filePath(QStringLiteral("ArqID7.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<CONEXAO>\n<Servidor>%1</Servidor>\n<Usuario>%2</Usuario>\n<Senha>%3</Senha>\n"
                              "<Descricao>Loja Centro</Descricao>\n%4\n</CONEXAO>\n")
                   .arg(m_server->server(), user, password, setting)
                   .toUtf8());
    file.close();

    TfrmBandeli::Services services;
    services.networkListPath = list;
    TfrmBandeli window(*m_dm, m_printing, services);
    frmBandeli = &window;
    // The one network is tried at once, as a person would with Enter.
    QTimer::singleShot(0, [] {
        if (FrmEscolhaRede)
            FrmEscolhaRede->TimerFechaTelaTimer();
    });
    window.FormCreate();
    frmBandeli = nullptr;

    if (box.isEmpty()) {
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join(u'\n')));
        QVERIFY(m_ends.isEmpty());
        QVERIFY(m_dm->Conexao.isConnected());
        QVERIFY(window.isVisible());
        QVERIFY(m_server->logCount(QStringLiteral("login ") + user) >= 1);
        // The header says what is known of the link.
        QVERIFY2(window.Panel1->toolTip().startsWith(QStringLiteral("Servidor %1, conexão ").arg(m_server->server())),
                 qPrintable(window.Panel1->toolTip()));
        m_dm->Conexao.close();
        return;
    }
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages.first().startsWith(box), qPrintable(m_dialogs->messages.first()));
    QCOMPARE(m_ends, QList<int>{1});
    QVERIFY(!m_dm->Conexao.isConnected());
    QVERIFY(!window.isVisible());
    // Neither the login nor the password ever went over the plain link.
    QCOMPARE(m_server->logCount(QStringLiteral("login")), 0);
    QVERIFY(!m_dialogs->messages.first().contains(password));
    if (!reachesServer)
        QVERIFY2(m_server->log().isEmpty(), qPrintable(m_server->log().join(u'\n')));
}

QTEST_MAIN(TestWireEncryption)
#include "tst_wire_encryption.moc"
