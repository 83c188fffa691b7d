/*
 * Checks how OdbcConnectionString builds ODBC connection strings and quotes values, and how
 * FreeTdsCheckedLink turns a server into a FreeTDS configuration section. Most slots feed fixed
 * settings from settingsWith() to static or const builders and compare the text. Data-driven slots
 * pair each _data table with its test through QFETCH. Slots that set environment variables (the
 * driver name, ODBCSYSINI, FREETDSCONF, SSL_CERT_FILE) put them back before asserting, so a
 * failing check does not leak into later slots.
 */
#include "connection/DbError.h"
#include "connection/FreeTdsCheckedLink.h"
#include "connection/OdbcConnectionString.h"
#include "connection/OdbcEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Brace = OdbcConnectionString::ClosingBrace;
// QFETCH and the _data columns need these enum types registered with the meta-type system.
Q_DECLARE_METATYPE(Brace)
Q_DECLARE_METATYPE(LinkEncryption)

class TestOdbcConnectionString : public QObject {
    Q_OBJECT

private slots:
    // First: unixODBC looks up its system folder once per process.
    void driversAsTheDriverManagerReadsThem();
    void freeTdsForm();
    void microsoftForm();
    void encryptionAsTheListAsks_data();
    void encryptionAsTheListAsks();
    void serverPassesAsGiven_data();
    void serverPassesAsGiven();
    void quoting_data();
    void quoting();
    void refusedValueIsNotInTheError();
    void freeTdsVersionDecidesBraceRule();
    void driverComesFromEnvironment();
    void missingDriverIsNamed_data();
    void missingDriverIsNamed();
    void missingDriverStopsTheConnect();
    void checkedLinkNamesItsSection();
    void checkedServerTakenApart_data();
    void checkedServerTakenApart();
    void checkedLinkConfiguration();
};

namespace {
// Every settings test starts from this server, port and user; only the password varies.
ConnectionSettings settingsWith(const QString &password)
{
    ConnectionSettings s;
    s.server = QStringLiteral("loja01,1401");
    s.username = QStringLiteral("sa");
    s.password = password;
    return s;
}
}

void TestOdbcConnectionString::freeTdsForm()
{
    // Under the Verbatim rule the password goes in braces unchanged. The test sets no database,
    // yet it expects DATABASE=VX_Principal.
    const OdbcConnectionString builder(QStringLiteral("FreeTDS"), Brace::Verbatim);
    QCOMPARE(builder.build(settingsWith(QStringLiteral("x1"))),
             QStringLiteral("DRIVER={FreeTDS};SERVER=loja01,1401;DATABASE=VX_Principal;UID=sa;PWD={x1};"
                            "TDS_Version=7.4;ClientCharset=UTF-8;TextSize=2147483647"));
}

void TestOdbcConnectionString::microsoftForm()
{
    // Under the Doubled rule the '}' in "a}b" becomes "}}" inside braces, giving {a}}b}. With
    // encryption unset, the string ends as the Microsoft Optional row below expects.
    const OdbcConnectionString builder(QStringLiteral("ODBC Driver 18 for SQL Server"), Brace::Doubled);
    QCOMPARE(builder.build(settingsWith(QStringLiteral("a}b"))),
             QStringLiteral("Driver={ODBC Driver 18 for SQL Server};Server=loja01,1401;Database=VX_Principal;"
                            "UID=sa;PWD={a}}b};Encrypt=yes;TrustServerCertificate=yes"));
}

void TestOdbcConnectionString::encryptionAsTheListAsks_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<LinkEncryption>("encryption");
    QTest::addColumn<QString>("tail"); // what the string ends with

    const QString freeTds = QStringLiteral("FreeTDS");
    const QString microsoft = QStringLiteral("ODBC Driver 18 for SQL Server");
    // FreeTDS encrypts by itself when the server offers it.
    QTest::newRow("FreeTDS, optional: as before") << freeTds << LinkEncryption::Optional
                                                  << QStringLiteral(";TextSize=2147483647");
    QTest::newRow("FreeTDS, required") << freeTds << LinkEncryption::Required
                                       << QStringLiteral(";TextSize=2147483647;Encryption=require");
    QTest::newRow("FreeTDS, required trusting the server")
        << freeTds << LinkEncryption::RequiredTrustingServer << QStringLiteral(";TextSize=2147483647;Encryption=require");
    QTest::newRow("Microsoft, optional: as before") << microsoft << LinkEncryption::Optional
                                                    << QStringLiteral(";Encrypt=yes;TrustServerCertificate=yes");
    QTest::newRow("Microsoft, required: certificate checked")
        << microsoft << LinkEncryption::Required << QStringLiteral(";Encrypt=yes;TrustServerCertificate=no");
    QTest::newRow("Microsoft, required trusting the server")
        << microsoft << LinkEncryption::RequiredTrustingServer << QStringLiteral(";Encrypt=yes;TrustServerCertificate=yes");
}

void TestOdbcConnectionString::encryptionAsTheListAsks()
{
    QFETCH(QString, driver);
    QFETCH(LinkEncryption, encryption);
    QFETCH(QString, tail);
    ConnectionSettings s = settingsWith(QStringLiteral("p"));
    s.encryption = encryption;
    const QString built = OdbcConnectionString(driver, Brace::Doubled).build(s);
    QVERIFY2(built.endsWith(tail), qPrintable(built));
    // "ncrypt" matches both "Encrypt=" and "Encryption=", so this asserts exactly one encryption
    // key, or none for FreeTDS with Optional.
    QCOMPARE(built.count(QStringLiteral("ncrypt")), encryption == LinkEncryption::Optional && driver == u"FreeTDS" ? 0 : 1);
}

void TestOdbcConnectionString::serverPassesAsGiven_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("host and port") << QStringLiteral("10.0.0.5,1433");
    QTest::newRow("named instance") << QStringLiteral("LOJA\\SQLEXPRESS");
    QTest::newRow("plain host") << QStringLiteral("servidor");
}

void TestOdbcConnectionString::serverPassesAsGiven()
{
    QFETCH(QString, server);
    ConnectionSettings s = settingsWith(QStringLiteral("p"));
    s.server = server;
    const QString built = OdbcConnectionString(QStringLiteral("FreeTDS"), Brace::Verbatim).build(s);
    // The server is matched between ";SERVER=" and the next ';', so a port or instance name must
    // pass through unchanged.
    QVERIFY2(built.contains(QStringLiteral(";SERVER=") + server + u';'), qPrintable(built));
}

void TestOdbcConnectionString::quoting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<Brace>("rule");
    QTest::addColumn<QString>("expected"); // empty: refused

    QTest::newRow("plain stays bare") << "sa" << Brace::Verbatim << "sa";
    QTest::newRow("semicolon is braced") << "a;PWD=x" << Brace::Verbatim << "{a;PWD=x}";
    // An opening brace only needs the value wrapped in braces, even under the Unknown rule.
    QTest::newRow("opening brace is braced") << "a{b" << Brace::Unknown << "{a{b}";
    QTest::newRow("outer spaces are kept in braces") << " sa " << Brace::Verbatim << "{ sa }";
    QTest::newRow("brace, FreeTDS 1.3: written as is") << "a}b" << Brace::Verbatim << "{a}b}";
    QTest::newRow("trailing brace, FreeTDS 1.3") << "ab}" << Brace::Verbatim << "{ab}}";
    QTest::newRow("brace, ODBC rule: doubled") << "a}b" << Brace::Doubled << "{a}}b}";
    QTest::newRow("brace-semicolon, ODBC rule") << "a};UID=x" << Brace::Doubled << "{a}};UID=x}";
    // FreeTDS 1.3 ends a braced value at the first "};": it cannot be written.
    QTest::newRow("brace-semicolon, FreeTDS 1.3") << "a};UID=x" << Brace::Verbatim << "";
    // Before the driver has told its version: every FreeTDS reads a value
    // without braces up to the next ';', so a '}' goes bare when it can.
    QTest::newRow("brace, unknown driver version: bare") << "a}b" << Brace::Unknown << "a}b";
    // Under Unknown a '}' can be written only bare, so a value that also needs braces (a
    // semicolon, outer spaces, a leading brace) has no form and must be refused.
    QTest::newRow("brace and semicolon, unknown driver version") << "a}b;c" << Brace::Unknown << "";
    QTest::newRow("brace and outer space, unknown driver version") << "a}b " << Brace::Unknown << "";
    QTest::newRow("leading brace, unknown driver version") << "{ab}" << Brace::Unknown << "";
    // Qt reads any string holding ".dsn" as a file data source.
    QTest::newRow("file data source text") << "x.DSN" << Brace::Doubled << "";
    // An embedded NUL is refused even under the Doubled rule.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(u'\0') + u'b' << Brace::Doubled << "";
}

void TestOdbcConnectionString::quoting()
{
    QFETCH(QString, value);
    QFETCH(Brace, rule);
    QFETCH(QString, expected);
    const OdbcConnectionString builder(QStringLiteral("FreeTDS"), rule);
    // An empty expected value means quote() must throw DbError instead of returning text.
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(DbError, builder.quote(QStringLiteral("UID"), value));
        return;
    }
    QCOMPARE(builder.quote(QStringLiteral("UID"), value), expected);
}

void TestOdbcConnectionString::refusedValueIsNotInTheError()
{
    // The password holds "};", which the Verbatim rule cannot write. build() must refuse with a
    // Connect error that names the password field but never echoes its value.
    const QString password = QStringLiteral("Segredo};UID=admin");
    try {
        OdbcConnectionString(QStringLiteral("FreeTDS"), Brace::Verbatim).build(settingsWith(password));
        QFAIL("a password holding \"};\" was written for FreeTDS 1.3");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbError::Kind::Connect);
        QVERIFY2(e.message().contains(QStringLiteral("a senha")), qPrintable(e.message()));
        QVERIFY(!e.message().contains(QLatin1String("Segredo")));
    }
}

void TestOdbcConnectionString::freeTdsVersionDecidesBraceRule()
{
    // The brace rule turns on the FreeTDS version: 1.3 writes '}' verbatim, while 1.4 and later
    // double it.
    QCOMPARE(OdbcConnectionString::closingBraceForFreeTds(1, 3), Brace::Verbatim);
    QCOMPARE(OdbcConnectionString::closingBraceForFreeTds(1, 4), Brace::Doubled);
    QCOMPARE(OdbcConnectionString::closingBraceForFreeTds(2, 0), Brace::Doubled);
    QCOMPARE(OdbcConnectionString::detectClosingBrace(QStringLiteral("ODBC Driver 18 for SQL Server")), Brace::Doubled);
    QCOMPARE(OdbcConnectionString::detectClosingBrace(QStringLiteral("FreeTDS-not-installed")), Brace::Unknown);
    // The version as the driver tells it once connected (SQL_DRIVER_VER).
    QCOMPARE(OdbcConnectionString::closingBraceForDriverVersion(QStringLiteral("01.03.0017")), Brace::Verbatim);
    // Versions arrive in zero-padded major.minor.build form; text that does not parse yields
    // Unknown.
    QCOMPARE(OdbcConnectionString::closingBraceForDriverVersion(QStringLiteral("01.04.0002")), Brace::Doubled);
    QCOMPARE(OdbcConnectionString::closingBraceForDriverVersion(QStringLiteral("unknown")), Brace::Unknown);
    // learnDriverVersion records a rule for a driver name in state shared by the whole process.
    // forgetLearnedRules() clears it, so that name is Unknown again for later slots.
    OdbcConnectionString::learnDriverVersion(QStringLiteral("FreeTDS-learnt"), QStringLiteral("01.03.0017"));
    QCOMPARE(OdbcConnectionString::detectClosingBrace(QStringLiteral("FreeTDS-learnt")), Brace::Verbatim);
    OdbcConnectionString::forgetLearnedRules();
    QCOMPARE(OdbcConnectionString::detectClosingBrace(QStringLiteral("FreeTDS-learnt")), Brace::Unknown);
}

void TestOdbcConnectionString::driverComesFromEnvironment()
{
    // defaultDriver() reads the variable when called, and the variable is unset before the compare
    // so a failure cannot leave it set.
    qputenv("BANDELI_ODBC_DRIVER", "FreeTDS 1.4");
    const QString driver = OdbcConnectionString::defaultDriver();
    qunsetenv("BANDELI_ODBC_DRIVER");
    QCOMPARE(driver, QStringLiteral("FreeTDS 1.4"));
#ifndef Q_OS_WIN
    // With the variable unset, the default everywhere but Windows is plain "FreeTDS".
    QCOMPARE(OdbcConnectionString::defaultDriver(), QStringLiteral("FreeTDS"));
#endif
}

void TestOdbcConnectionString::missingDriverIsNamed_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("named"); // empty: nothing to say
    const QString microsoft = QStringLiteral("ODBC Driver 18 for SQL Server");
    QTest::newRow("installed") << microsoft << QStringList{QStringLiteral("SQL Server"), microsoft} << QString();
    // Installed names match without regard to letter case.
    QTest::newRow("other letter case") << microsoft << QStringList{QStringLiteral("odbc driver 18 for sql server")}
                                       << QString();
    // Driver 17 does not stand in for 18: the program names 18.
    QTest::newRow("only an older one") << microsoft << QStringList{QStringLiteral("ODBC Driver 17 for SQL Server")}
                                       << "\"Microsoft ODBC Driver 18 for SQL Server\" (versão x64)";
    // The message names Microsoft's driver 18 and its x64 build.
    QTest::newRow("none") << microsoft << QStringList() << "\"Microsoft ODBC Driver 18 for SQL Server\" (versão x64)";
    // A driver chosen through the environment is reported under that name as not installed.
    QTest::newRow("chosen by the environment") << "ODBC Driver 17 for SQL Server" << QStringList()
                                               << "\"ODBC Driver 17 for SQL Server\" não está instalado";
}

void TestOdbcConnectionString::missingDriverIsNamed()
{
    QFETCH(QString, driver);
    QFETCH(QStringList, installed);
    QFETCH(QString, named);
    // An empty message means the driver counts as present.
    const QString message = OdbcConnectionString::missingDriverMessage(driver, installed);
    if (named.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(message.contains(named), qPrintable(message));
}

void TestOdbcConnectionString::missingDriverStopsTheConnect()
{
    if (!OdbcConnectionString::canListDrivers())
        QSKIP("this build cannot read the ODBC installer's driver list");
    // open() must fail with the not-installed message for the chosen driver, not with some other
    // connection error. The variable is unset after the try block whether or not open() threw.
    qputenv("BANDELI_ODBC_DRIVER", "Driver Que Nao Existe 99");
    ConnectionSettings settings = settingsWith(QStringLiteral("segredo-123"));
    QString message;
    try {
        OdbcEngine engine;
        engine.open(settings);
    } catch (const DbError &error) {
        message = error.message();
    }
    qunsetenv("BANDELI_ODBC_DRIVER");
    QVERIFY2(message.contains(QStringLiteral("\"Driver Que Nao Existe 99\" não está instalado")), qPrintable(message));
}

void TestOdbcConnectionString::driversAsTheDriverManagerReadsThem()
{
#ifdef Q_OS_WIN
    QSKIP("Windows lists its drivers in the registry");
#else
    if (!OdbcConnectionString::canListDrivers())
        QSKIP("built without unixODBC's installer library");
    // A system folder of the administrator's choosing (ODBCSYSINI), with the
    // FreeTDS library registered under a name of the store's own.
    QTemporaryDir dir;
    // The driver list is read from this folder's odbcinst.ini, which ODBCSYSINI points to below.
    QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Driver Da Loja]\nDescription=SQL Server\nDriver=/usr/lib/odbc/libtdsodbc.so\n");
    ini.close();
    // ODBCSYSINI is saved, then restored before any check, so a failing QVERIFY cannot leave the
    // temporary folder in force.
    const QByteArray before = qgetenv("ODBCSYSINI");
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
    const QStringList drivers = OdbcConnectionString::installedDrivers();
    // The name "Driver Da Loja" says nothing of FreeTDS, so isFreeTds must judge by the registered
    // library.
    const bool freeTds = OdbcConnectionString::isFreeTds(QStringLiteral("Driver Da Loja"));
    if (before.isEmpty())
        qunsetenv("ODBCSYSINI");
    else
        qputenv("ODBCSYSINI", before);
    QVERIFY2(drivers.contains(QStringLiteral("Driver Da Loja")), qPrintable(drivers.join(u',')));
    QVERIFY(freeTds);
    QVERIFY(OdbcConnectionString::missingDriverMessage(QStringLiteral("Driver Da Loja"), drivers).isEmpty());
    // A driver given by its library's path needs no registration.
    QVERIFY(OdbcConnectionString::missingDriverMessage(QStringLiteral("/usr/lib/odbc/libtdsodbc.so"), {}).isEmpty());
#endif
}

void TestOdbcConnectionString::checkedLinkNamesItsSection()
{
#ifdef Q_OS_WIN
    QSKIP("Windows' driver checks the certificate by itself.");
#endif
    // FreeTDS reads the authorities and the host-name check only from its
    // configuration: the string names the section that holds the server.
    ConnectionSettings s = settingsWith(QStringLiteral("p"));
    // Required encryption with FreeTDS moves the server into a named configuration section, so the
    // string carries SERVERNAME= and no SERVER=.
    s.encryption = LinkEncryption::Required;
    const QString built = OdbcConnectionString(QStringLiteral("FreeTDS"), Brace::Verbatim).build(s);
    // The section name depends on the server and on the authority file, so the test derives it the
    // same way instead of fixing it.
    const QString section = FreeTdsCheckedLink::sectionName(s.server, FreeTdsCheckedLink::authorityFile());
    QVERIFY2(built.startsWith(QStringLiteral("DRIVER={FreeTDS};SERVERNAME=%1;DATABASE=VX_Principal;").arg(section)),
             qPrintable(built));
    QVERIFY(!built.contains(QStringLiteral("SERVER=")));
    QVERIFY(built.endsWith(QStringLiteral(";Encryption=require")));
    // Another server, another section; trusting the server keeps SERVER=.
    s.server = QStringLiteral("loja02,1401");
    QVERIFY(!OdbcConnectionString(QStringLiteral("FreeTDS"), Brace::Verbatim).build(s).contains(section));
    s.encryption = LinkEncryption::RequiredTrustingServer;
    QVERIFY(OdbcConnectionString(QStringLiteral("FreeTDS"), Brace::Verbatim).build(s).contains(
        QStringLiteral(";SERVER=loja02,1401;")));
}

void TestOdbcConnectionString::checkedServerTakenApart_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("lines"); // the section's lines after its name; empty: refused
    QTest::newRow("host alone: the default port") << "servidor" << "host = servidor|port = 1433";
    QTest::newRow("host and port") << "10.0.0.5, 1401" << "host = 10.0.0.5|port = 1401";
    QTest::newRow("named instance") << "LOJA\\SQLEXPRESS" << "host = LOJA|instance = SQLEXPRESS";
    // Nothing in the name may add a line or a comment to the configuration.
    QTest::newRow("line break") << "servidor\nca file = /tmp/x" << "";
    QTest::newRow("comment mark in the instance") << "LOJA\\a#b" << "";
    QTest::newRow("semicolon") << "servidor;x" << "";
    QTest::newRow("port not a number") << "servidor,abc" << "";
    // A port must be a number within the TCP port range; 70000 lies past it.
    QTest::newRow("port out of range") << "servidor,70000" << "";
    QTest::newRow("empty") << "" << "";
}

void TestOdbcConnectionString::checkedServerTakenApart()
{
    QFETCH(QString, server);
    QFETCH(QString, lines);
    if (lines.isEmpty()) {
        // A refused server must fail both when parsed alone and when build() prepares a Required
        // FreeTDS string, so neither path writes it into a section.
        QVERIFY_THROWS_EXCEPTION(DbError, FreeTdsCheckedLink::parseServer(server));
#ifndef Q_OS_WIN
        // Where the string names a FreeTDS section (on Windows the driver
        // checks the certificate itself and no section is written).
        ConnectionSettings s = settingsWith(QStringLiteral("p"));
        s.server = server;
        s.encryption = LinkEncryption::Required;
        QVERIFY_THROWS_EXCEPTION(DbError, OdbcConnectionString(QStringLiteral("FreeTDS"), Brace::Verbatim).build(s));
#endif
        return;
    }
    // The section name "s" and the authority path are fixed so the expected text can be the whole
    // section.
    const QString text = FreeTdsCheckedLink::sectionText(QStringLiteral("s"), FreeTdsCheckedLink::parseServer(server),
                                                         QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
    QString expected = QStringLiteral("[s]\n");
    // Each '|'-separated piece becomes a tab-indented line, and then the three lines every checked
    // section ends with are appended.
    for (const QString &line : lines.split(u'|'))
        expected += u'\t' + line + u'\n';
    expected += QStringLiteral("\tencryption = require\n\tca file = /etc/ssl/certs/ca-certificates.crt\n"
                               "\tcheck certificate hostname = yes\n");
    QCOMPARE(text, expected);
}

void TestOdbcConnectionString::checkedLinkConfiguration()
{
#ifdef Q_OS_WIN
    QSKIP("Windows' driver checks the certificate by itself.");
#else
    QTemporaryDir dir;
    const QString authorities = dir.filePath(QStringLiteral("autoridades.pem"));
    QFile file(authorities);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A FREETDSCONF the program was started with stays in force.
    const QString own = dir.filePath(QStringLiteral("freetds.conf"));
    QFile ownFile(own);
    QVERIFY(ownFile.open(QIODevice::WriteOnly));
    // A preset FREETDSCONF with a [global] section. The program's written configuration must begin
    // with this text, and a refused preparation must leave the variable pointing here.
    ownFile.write("[global]\n\ttext size = 64512\n");
    ownFile.close();
    qputenv("FREETDSCONF", QFile::encodeName(own));

    // No store of authorities: refused in Portuguese, nothing written.
    qputenv("SSL_CERT_FILE", QFile::encodeName(dir.filePath(QStringLiteral("nenhum.pem"))));
    // prepare() must throw a refusal that isRefusal() recognises, and FREETDSCONF must still name
    // the preset file afterwards.
    try {
        FreeTdsCheckedLink::prepare(QStringLiteral("loja01,1401"));
        QFAIL("a link was prepared without authorities to check against");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("O repositório de certificados desta estação")), qPrintable(e.message()));
        QVERIFY(FreeTdsCheckedLink::isRefusal(e.message()));
    }
    QCOMPARE(qEnvironmentVariable("FREETDSCONF"), own);

    // The authorities file exists, though empty. Preparing the first server a second time must
    // return the same section name.
    qputenv("SSL_CERT_FILE", QFile::encodeName(authorities));
    const QString first = FreeTdsCheckedLink::prepare(QStringLiteral("loja01,1401"));
    const QString second = FreeTdsCheckedLink::prepare(QStringLiteral("LOJA\\SQLEXPRESS"));
    QCOMPARE(FreeTdsCheckedLink::prepare(QStringLiteral("loja01,1401")), first);
    qunsetenv("SSL_CERT_FILE");
    // After preparing, FREETDSCONF names the program's configuration file, which starts with the
    // preset text and holds each section exactly once.
    const QString config = FreeTdsCheckedLink::configurationFile();
    QCOMPARE(qEnvironmentVariable("FREETDSCONF"), config);
    QFile written(config);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    QVERIFY2(text.startsWith(QStringLiteral("[global]\n\ttext size = 64512\n")), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("[%1]").arg(first)), 1);
    QCOMPARE(text.count(QStringLiteral("[%1]").arg(second)), 1);
    QVERIFY(text.contains(QStringLiteral("\tca file = %1\n").arg(authorities)));
    // ReadUser and WriteUser are masked out because they can mirror the owner bits. What remains
    // must be owner read and write only, with no group or other access.
    QCOMPARE(QFile::permissions(config) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    qunsetenv("FREETDSCONF");
#endif
}

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestOdbcConnectionString)
#include "tst_odbcconnectionstring.moc"
