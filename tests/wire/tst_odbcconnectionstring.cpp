#include "connection/DbError.h"
#include "connection/OdbcConnectionString.h"
#include "connection/OdbcEngine.h"

#include <QtTest>

using Brace = OdbcConnectionString::ClosingBrace;
Q_DECLARE_METATYPE(Brace)
Q_DECLARE_METATYPE(LinkEncryption)

class TestOdbcConnectionString : public QObject {
    Q_OBJECT

private slots:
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
};

namespace {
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
    const OdbcConnectionString builder(QStringLiteral("FreeTDS"), Brace::Verbatim);
    QCOMPARE(builder.build(settingsWith(QStringLiteral("x1"))),
             QStringLiteral("DRIVER={FreeTDS};SERVER=loja01,1401;DATABASE=VX_Principal;UID=sa;PWD={x1};"
                            "TDS_Version=7.4;ClientCharset=UTF-8;TextSize=2147483647"));
}

void TestOdbcConnectionString::microsoftForm()
{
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
    QVERIFY2(built.contains(QStringLiteral(";SERVER=") + server + u';'), qPrintable(built));
}

void TestOdbcConnectionString::quoting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<Brace>("rule");
    QTest::addColumn<QString>("expected"); // empty: refused

    QTest::newRow("plain stays bare") << "sa" << Brace::Verbatim << "sa";
    QTest::newRow("semicolon is braced") << "a;PWD=x" << Brace::Verbatim << "{a;PWD=x}";
    QTest::newRow("opening brace is braced") << "a{b" << Brace::Unknown << "{a{b}";
    QTest::newRow("outer spaces are kept in braces") << " sa " << Brace::Verbatim << "{ sa }";
    QTest::newRow("brace, FreeTDS 1.3: written as is") << "a}b" << Brace::Verbatim << "{a}b}";
    QTest::newRow("trailing brace, FreeTDS 1.3") << "ab}" << Brace::Verbatim << "{ab}}";
    QTest::newRow("brace, ODBC rule: doubled") << "a}b" << Brace::Doubled << "{a}}b}";
    QTest::newRow("brace-semicolon, ODBC rule") << "a};UID=x" << Brace::Doubled << "{a}};UID=x}";
    // FreeTDS 1.3 ends a braced value at the first "};": it cannot be written.
    QTest::newRow("brace-semicolon, FreeTDS 1.3") << "a};UID=x" << Brace::Verbatim << "";
    QTest::newRow("brace, unknown driver version") << "a}b" << Brace::Unknown << "";
    // Qt reads any string holding ".dsn" as a file data source.
    QTest::newRow("file data source text") << "x.DSN" << Brace::Doubled << "";
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(u'\0') + u'b' << Brace::Doubled << "";
}

void TestOdbcConnectionString::quoting()
{
    QFETCH(QString, value);
    QFETCH(Brace, rule);
    QFETCH(QString, expected);
    const OdbcConnectionString builder(QStringLiteral("FreeTDS"), rule);
    if (expected.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(DbError, builder.quote(QStringLiteral("UID"), value));
        return;
    }
    QCOMPARE(builder.quote(QStringLiteral("UID"), value), expected);
}

void TestOdbcConnectionString::refusedValueIsNotInTheError()
{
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
    QCOMPARE(OdbcConnectionString::closingBraceForFreeTds(1, 3), Brace::Verbatim);
    QCOMPARE(OdbcConnectionString::closingBraceForFreeTds(1, 4), Brace::Doubled);
    QCOMPARE(OdbcConnectionString::closingBraceForFreeTds(2, 0), Brace::Doubled);
    QCOMPARE(OdbcConnectionString::detectClosingBrace(QStringLiteral("ODBC Driver 18 for SQL Server")), Brace::Doubled);
    QCOMPARE(OdbcConnectionString::detectClosingBrace(QStringLiteral("FreeTDS-not-installed")), Brace::Unknown);
}

void TestOdbcConnectionString::driverComesFromEnvironment()
{
    qputenv("BANDELI_ODBC_DRIVER", "FreeTDS 1.4");
    const QString driver = OdbcConnectionString::defaultDriver();
    qunsetenv("BANDELI_ODBC_DRIVER");
    QCOMPARE(driver, QStringLiteral("FreeTDS 1.4"));
#ifndef Q_OS_WIN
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
    QTest::newRow("other letter case") << microsoft << QStringList{QStringLiteral("odbc driver 18 for sql server")}
                                       << QString();
    // Driver 17 does not stand in for 18: the program names 18.
    QTest::newRow("only an older one") << microsoft << QStringList{QStringLiteral("ODBC Driver 17 for SQL Server")}
                                       << "\"Microsoft ODBC Driver 18 for SQL Server\" (versão x64)";
    QTest::newRow("none") << microsoft << QStringList() << "\"Microsoft ODBC Driver 18 for SQL Server\" (versão x64)";
    QTest::newRow("chosen by the environment") << "ODBC Driver 17 for SQL Server" << QStringList()
                                               << "\"ODBC Driver 17 for SQL Server\" não está instalado";
}

void TestOdbcConnectionString::missingDriverIsNamed()
{
    QFETCH(QString, driver);
    QFETCH(QStringList, installed);
    QFETCH(QString, named);
    const QString message = OdbcConnectionString::missingDriverMessage(driver, installed);
    if (named.isEmpty())
        QVERIFY2(message.isEmpty(), qPrintable(message));
    else
        QVERIFY2(message.contains(named), qPrintable(message));
}

void TestOdbcConnectionString::missingDriverStopsTheConnect()
{
#ifndef Q_OS_WIN
    QSKIP("the ODBC installer's driver list is read from the Windows registry");
#else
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
#endif
}

QTEST_GUILESS_MAIN(TestOdbcConnectionString)
#include "tst_odbcconnectionstring.moc"
