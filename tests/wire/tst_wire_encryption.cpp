// A network the store marks as needing an encrypted link, through Qt's
// ODBC driver, unixODBC and FreeTDS. Against a server that cannot encrypt
// (the loopback TDS peer answers the pre-login "encryption not
// supported"): with encryption required nothing reaches the login and the
// person reads why; without it the console connects as it always did; a
// setting that cannot be read as written refuses the list before anything
// is sent. Against the peer speaking TLS inside PRELOGIN as SQL Server
// does, with certificates made for the run: what "exigir" checks (the
// authority, the host name, the validity), what crosses the wire, and
// what "exigir-sem-validar" and "opcional" accept.
#include "TdsPeer.h"
#include "SqlEngineBackend.h"
#ifdef BANDELI_PEER_TLS
#include "TestCertificates.h"
#endif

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
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
const QString user = QStringLiteral("sa");
const QString password = QStringLiteral("Loja-2026");

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// The password as LOGIN7 carries it: each byte nibble-swapped, then XOR 0xA5.
[[maybe_unused]] QByteArray loginPassword(const QString &text) // where the peer speaks TLS
{
    QByteArray bytes = utf16(text);
    for (char &b : bytes) {
        const quint8 x = quint8(b);
        b = char(quint8((x << 4) | (x >> 4)) ^ 0xA5);
    }
    return bytes;
}
}

class TestWireEncryption : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void requiredEncryptionAgainstAServerThatCannot_data();
    void requiredEncryptionAgainstAServerThatCannot();
    void serverSpeakingTls_data();
    void serverSpeakingTls();

private:
    // Writes a network list of one network and runs the start as a person
    // would; the boxes shown are in m_dialogs.
    void start(const QString &server, const QString &setting, TfrmBandeli **shown = nullptr);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TdsPeer> m_server;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    QList<int> m_ends;
    std::unique_ptr<TDM> m_dm;
    RecordingPrinting m_printing;
#ifdef BANDELI_PEER_TLS
    QTemporaryDir m_certificatesDir;
    QMap<QString, TestCertificate> m_certificates;
    QString m_authorities; // the file of the authority the workstation trusts
#endif
};

void TestWireEncryption::initTestCase()
{
    setLogEnabled(false);
#ifdef BANDELI_PEER_TLS
    // Made for this run only: the authority this workstation trusts, one it
    // has never heard of, and server certificates of each kind.
    const TestCertificate trusted = TestCertificates::authority(QStringLiteral("Autoridade de teste da loja"));
    const TestCertificate unknown = TestCertificates::authority(QStringLiteral("Autoridade desconhecida"));
    m_certificates.insert(QStringLiteral("trusted"), TestCertificates::server(QStringLiteral("localhost"), &trusted));
    m_certificates.insert(QStringLiteral("unknown authority"),
                          TestCertificates::server(QStringLiteral("localhost"), &unknown));
    m_certificates.insert(QStringLiteral("other host"),
                          TestCertificates::server(QStringLiteral("outro-servidor.loja"), &trusted));
    m_certificates.insert(QStringLiteral("expired"),
                          TestCertificates::server(QStringLiteral("localhost"), &trusted, -60, -30));
    m_certificates.insert(QStringLiteral("self-signed"), TestCertificates::server(QStringLiteral("localhost"), nullptr));
    m_authorities = m_certificatesDir.filePath(QStringLiteral("autoridades.pem"));
    QFile authorities(m_authorities);
    QVERIFY(authorities.open(QIODevice::WriteOnly));
    authorities.write(trusted.certificate);
#endif
    if (OdbcConnectionString::canListDrivers()
        && !OdbcConnectionString::installedDrivers().contains(OdbcConnectionString::defaultDriver(), Qt::CaseInsensitive))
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
    qunsetenv("SSL_CERT_FILE");
}

void TestWireEncryption::start(const QString &server, const QString &setting, TfrmBandeli **shown)
{
    const QString list = m_dir->filePath(QStringLiteral("ArqID7.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<CONEXAO>\n<Servidor>%1</Servidor>\n<Usuario>%2</Usuario>\n<Senha>%3</Senha>\n"
                              "<Descricao>Loja Centro</Descricao>\n%4\n</CONEXAO>\n")
                   .arg(server, user, password, setting)
                   .toUtf8());
    file.close();

    TfrmBandeli::Services services;
    services.networkListPath = list;
    auto *window = new TfrmBandeli(*m_dm, m_printing, services);
    frmBandeli = window;
    // The one network is tried at once, as a person would with Enter.
    QTimer::singleShot(0, [] {
        if (FrmEscolhaRede)
            FrmEscolhaRede->TimerFechaTelaTimer();
    });
    window->FormCreate();
    frmBandeli = nullptr;
    if (shown)
        *shown = window;
    else
        delete window;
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

void TestWireEncryption::serverSpeakingTls_data()
{
    QTest::addColumn<QString>("setting");     // the list's <Criptografia>
    QTest::addColumn<QString>("certificate"); // what the server offers; empty: no encryption at all
    QTest::addColumn<bool>("cut");            // the server ends the link inside the handshake
    QTest::addColumn<bool>("storeMissing");   // this workstation has no file of authorities
    QTest::addColumn<QString>("box");         // start of the one box; empty: connects
    QTest::addColumn<bool>("batchesOnWire");  // connected: the statements readable on the wire

    const QString exigir = QStringLiteral("exigir");
    const QString refused = QStringLiteral(
        "Erro ao conectar-se: A lista de redes exige conexão criptografada com este servidor, e ela não pôde ser "
        "estabelecida");
    const QString noStore = QStringLiteral("Erro ao conectar-se: O repositório de certificados desta estação");
    QTest::newRow("exigir, trusted authority, this host: accepted, nothing readable")
        << exigir << "trusted" << false << false << QString() << false;
    QTest::newRow("exigir, unknown authority: refused") << exigir << "unknown authority" << false << false << refused
                                                        << false;
    QTest::newRow("exigir, another host name: refused") << exigir << "other host" << false << false << refused
                                                        << false;
    QTest::newRow("exigir, expired: refused") << exigir << "expired" << false << false << refused << false;
    QTest::newRow("exigir, self-signed: refused") << exigir << "self-signed" << false << false << refused << false;
    QTest::newRow("exigir, handshake cut: refused") << exigir << "trusted" << true << false << refused << false;
    QTest::newRow("exigir, server offers no encryption: refused")
        << exigir << QString() << false << false << refused << false;
    QTest::newRow("exigir, no store of authorities: nothing sent")
        << exigir << "trusted" << false << true << noStore << false;
    QTest::newRow("exigir-sem-validar, self-signed: accepted, nothing readable")
        << QStringLiteral("exigir-sem-validar") << "self-signed" << false << false << QString() << false;
    // FreeTDS only accepts encryption here: the server encrypts the login
    // alone, as SQL Server does for such a client.
    QTest::newRow("opcional, server offers encryption: the login encrypted")
        << QStringLiteral("opcional") << "trusted" << false << false << QString() << true;
}

void TestWireEncryption::serverSpeakingTls()
{
#ifndef BANDELI_PEER_TLS
    QSKIP("The test peer was built without OpenSSL and cannot encrypt.");
#else
    QFETCH(QString, setting);
    QFETCH(QString, certificate);
    QFETCH(bool, cut);
    QFETCH(bool, storeMissing);
    QFETCH(QString, box);
    QFETCH(bool, batchesOnWire);

    if (!certificate.isEmpty()) {
        const TestCertificate offered = m_certificates.value(certificate);
        m_server->offerEncryption({offered.certificate, offered.key, cut});
    }
    qputenv("SSL_CERT_FILE", QFile::encodeName(storeMissing ? m_certificatesDir.filePath(QStringLiteral("none.pem"))
                                                            : m_authorities));
    // The certificates are made for "localhost", the name the list gives.
    const QString server = QStringLiteral("localhost,%1").arg(m_server->port());
    TfrmBandeli *window = nullptr;
    start(server, QStringLiteral("<Criptografia>%1</Criptografia>").arg(setting), &window);
    const std::unique_ptr<TfrmBandeli> owner(window);
    const QByteArray wire = m_server->wire();

    if (box.isEmpty()) {
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join(u'\n')));
        QVERIFY(m_dm->Conexao.isConnected());
        QVERIFY(m_server->logCount(QStringLiteral("login ") + user) >= 1);
        QCOMPARE(m_server->logCount(batchesOnWire ? QStringLiteral("tls login only") : QStringLiteral("tls whole link"))
                     >= 1,
                 true);
        // The statements reached the server; whether a listener on the
        // wire could read them too.
        const QString statement = QStringLiteral("VX_Bandeli");
        QVERIFY(m_server->batchesContaining(statement) >= 1);
        QCOMPARE(wire.contains(utf16(statement)), batchesOnWire);
        if (setting == QLatin1String("exigir"))
            QVERIFY2(window->Panel1->toolTip().contains(QStringLiteral("certificado do servidor conferido")),
                     qPrintable(window->Panel1->toolTip()));
        m_dm->Conexao.close();
    } else {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QVERIFY2(m_dialogs->messages.first().startsWith(box), qPrintable(m_dialogs->messages.first()));
        QCOMPARE(m_ends, QList<int>{1});
        QVERIFY(!m_dm->Conexao.isConnected());
        // No login ever reached the server.
        QCOMPARE(m_server->logCount(QStringLiteral("login")), 0);
        if (storeMissing)
            QVERIFY2(m_server->log().isEmpty(), qPrintable(m_server->log().join(u'\n')));
        else if (cut)
            QVERIFY(m_server->logCount(QStringLiteral("tls cut")) >= 1);
        else if (!certificate.isEmpty())
            // The handshake broke off on the client's side; the peer's
            // thread notes it when it reads the closed link.
            QTRY_VERIFY(m_server->logCount(QStringLiteral("tls failed")) >= 1);
    }
    // Neither the user's password nor its LOGIN7 form ever crossed the wire readable.
    QVERIFY(!wire.contains(loginPassword(password)));
    QVERIFY(!wire.contains(utf16(password)));
#endif
}

QTEST_MAIN(TestWireEncryption)
#include "tst_wire_encryption.moc"
