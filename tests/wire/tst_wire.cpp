// The ODBC engine end to end: Qt's ODBC driver, unixODBC and FreeTDS
// against the loopback TDS peer, which runs the statements on SQLite files
// through the program's embedded engine.
#include "WirePeer.h"

#include "connection/Conexao.h"
#include "connection/SqliteEngine.h"
#include "tests/embedded/FailingCommitEngine.h"
#include "connection/OdbcConnectionString.h"
#include "connection/OdbcEngine.h"
#include "report/ValueFormat.h"
#include "util/Log.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Tests the ODBC-backed connection end to end. Each test starts a loopback peer over a fresh
// temporary folder holding an SQLite file built by init. It connects a Conexao, or an OdbcEngine
// directly, with the peer's settings, then checks the outcome both through the wire and by reading
// the file over a separate QSQLITE connection. Type hints handed to the peer, keyed by column
// name, choose the TDS type each column is sent as. Peer controls that drop the link mid-batch or
// refuse logins drive the reconnect, failover and console-claim cases. init must run before each
// test, because fileValue and fileExec use the connection it opens, and cleanup removes that
// connection before the folder goes away.
Q_DECLARE_METATYPE(TdsType)

class TestWire : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void selectReadsEachColumnType();
    void twoUpdateBatchTakesEffectWhole();
    void binaryComesBackByteForByte_data();
    void binaryComesBackByteForByte();
    void accentedTextSurvivesBothWays_data();
    void accentedTextSurvivesBothWays();
    void insertOutputReturnsKey();
    void errorInLaterStatementIsReported();
    void transactionEndsAsAsked_data();
    void transactionEndsAsAsked();
    void failedCommitLeavesNoTransactionOpen();
    void wrongPasswordShowsServerWordsOnly();
    void passwordsThatNeedBracesLogIn_data();
    void passwordsThatNeedBracesLogIn();
    void droppedReadIsRepeatedOnce();
    void droppedWriteIsNotRepeated();
    void refusedLoginsEndFailoverWithServerWords();
    void consoleClaimIsRefusedWhileAnotherSessionHoldsIt();
    void decimalsPrintAsOnTheEmbeddedEngine_data();
    void decimalsPrintAsOnTheEmbeddedEngine();

private:
    // Rows straight from the SQLite file, bypassing the wire.
    QVariant fileValue(const QString &sql);
    void fileExec(const QString &sql);
    // Hints are keyed by column name, so one hint covers that column in every table the peer
    // serves.
    std::unique_ptr<WirePeer> startPeer(QHash<QString, TdsType> hints = {});
    void connect(Conexao &conexao, const WirePeer &wire);

    // Recreated by init for every test, so each test starts from the same rows in a new file.
    std::unique_ptr<QTemporaryDir> m_folder;
};

namespace {
// Connection name for reaching the SQLite file directly, kept apart from whatever the engines
// under test open.
const QString fileConnection = QStringLiteral("wire-fixture");

// Ordem is left out on purpose: selectReadsEachColumnType expects it back as a 64-bit integer
// without a hint.
const QHash<QString, TdsType> registroTypes = {
    {QStringLiteral("Nome"), TdsType::VarChar},
    {QStringLiteral("Gerada"), TdsType::DateTime},
    {QStringLiteral("Template"), TdsType::Image},
};
}

void TestWire::initTestCase()
{
    setLogEnabled(false);
    // The check runs only where the driver list can be read, and fails the whole run once with a
    // hint instead of failing every test at connect.
    if (OdbcConnectionString::canListDrivers()
        && !OdbcConnectionString::installedDrivers().contains(OdbcConnectionString::defaultDriver(), Qt::CaseInsensitive))
        QFAIL("The FreeTDS ODBC driver is not registered (run tools/register-freetds.sh).");
}

void TestWire::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    {
        // The handle lives only in this block, so no QSqlDatabase copy is still alive when cleanup
        // calls removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), fileConnection);
        // Placed inside m_folder, whose path is the only location startPeer hands to the peer.
        db.setDatabaseName(m_folder->filePath(QStringLiteral("VX_Principal.db")));
        QVERIFY(db.open());
    }
    fileExec(QStringLiteral("create table Registros (Ordem integer primary key autoincrement, Nome text,"
                            " Gerada text, Template blob)"));
    // Autoincrement gives the rows Ordem 1 and 2. The all-null second row lets nulls be checked
    // per column type, and insertOutputReturnsKey expects the next key to be 3.
    fileExec(QStringLiteral("insert into Registros (Nome, Gerada, Template) values"
                            " ('Pedido 7', '2024-03-05 14:30:15', x'00FF10'), (null, null, null)"));
    fileExec(QStringLiteral("create table Contador (Id integer primary key, Valor integer)"));
    // Tests that add one to Id 1 expect 11 after a commit and 10 after a rollback.
    fileExec(QStringLiteral("insert into Contador values (1, 10), (2, 20)"));
    fileExec(QStringLiteral("create table Textos (Texto text)"));
}

void TestWire::cleanup()
{
    // Passing false fetches the connection without reopening it; it is closed before being
    // removed.
    QSqlDatabase::database(fileConnection, false).close();
    QSqlDatabase::removeDatabase(fileConnection);
    // The folder is deleted only after the file's connection is gone.
    m_folder.reset();
}

QVariant TestWire::fileValue(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(fileConnection, false));
    // A failed statement or an empty result gives an invalid QVariant, so the caller's comparison
    // fails instead of reading a missing row.
    if (!q.exec(sql) || !q.next())
        return QVariant();
    return q.value(0);
}

void TestWire::fileExec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(fileConnection, false));
    // On failure QVERIFY2 returns only from this helper; the test is marked failed but the caller
    // keeps running.
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
}

std::unique_ptr<WirePeer> TestWire::startPeer(QHash<QString, TdsType> hints)
{
    // An empty EngineFactory leaves the engine choice to WirePeer;
    // failedCommitLeavesNoTransactionOpen builds its WirePeer with a factory of its own.
    return std::make_unique<WirePeer>(m_folder->path(), WirePeer::EngineFactory(), hints);
}

void TestWire::connect(Conexao &conexao, const WirePeer &wire)
{
    // The peer's settings carry the server, user and password it accepts, so they must be set
    // before open.
    conexao.settings() = wire.settings();
    conexao.open();
}

void TestWire::selectReadsEachColumnType()
{
    auto wire = startPeer(registroTypes);
    Conexao conexao;
    connect(conexao, *wire);
    // Ordering by Ordem makes row 0 the filled row and row 1 the null row.
    const ResultSet rs = conexao.query(QStringLiteral("select Ordem, Nome, Gerada, Template from Registros order by Ordem"));

    QCOMPARE(rs.columns(), QStringList({"Ordem", "Nome", "Gerada", "Template"}));
    QCOMPARE(rs.rowCount(), 2);
    QCOMPARE(rs.value(0, "Ordem").typeId(), QMetaType::LongLong);
    QCOMPARE(rs.value(0, "Ordem").toLongLong(), 1);
    QCOMPARE(rs.value(0, "Nome"), QVariant(QStringLiteral("Pedido 7")));
    QCOMPARE(rs.value(0, "Gerada").typeId(), QMetaType::QDateTime);
    // The stored text '2024-03-05 14:30:15' reaches the client as a date and time because of the
    // DateTime hint.
    QCOMPARE(rs.value(0, "Gerada").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
    // The explicit length 3 is needed because the literal starts with a zero byte, which would
    // otherwise end it.
    QCOMPARE(rs.value(0, "Template"), QVariant(QByteArray("\x00\xFF\x10", 3)));
    // Nulls of every type come back as invalid values.
    for (const char *column : {"Nome", "Gerada", "Template"})
        QVERIFY2(!rs.value(1, column).isValid(), column);
}

void TestWire::twoUpdateBatchTakesEffectWhole()
{
    auto wire = startPeer();
    Conexao conexao;
    connect(conexao, *wire);
    const ResultSet rs = conexao.execute(QStringLiteral("update Contador set Valor = Valor + 1 where Id = 1;"
                                                        " update Contador set Valor = Valor + 1 where Id = 2"));
    // Each update touches one row, so 2 means the counts of both statements are added up, not just
    // the last one's.
    QCOMPARE(rs.rowsAffected(), 2);
    QCOMPARE(fileValue("select Valor from Contador where Id = 1").toInt(), 11);
    QCOMPARE(fileValue("select Valor from Contador where Id = 2").toInt(), 21);
    // Reading the batch to its end means the driver never cancelled it.
    conexao.close();
    // Stopping the peer first makes its log final before the attention count is read.
    wire->peer().stop();
    QCOMPARE(wire->peer().logCount("attention"), 0);
}

void TestWire::binaryComesBackByteForByte_data()
{
    QTest::addColumn<TdsType>("type");
    // The same blob is sent under both types, covering both ways the peer can carry large binary.
    QTest::newRow("image") << TdsType::Image;
    QTest::newRow("varbinary(max)") << TdsType::VarBinaryMax;
}

void TestWire::binaryComesBackByteForByte()
{
    QFETCH(TdsType, type);
    QByteArray blob(1024 * 1024, Qt::Uninitialized);
    // The i / 251 term shifts the pattern every 251 bytes, so it does not repeat every 256 bytes.
    // For example, at i = 251 the byte is (1757 + 1) & 0xFF = 222. Every byte is written, so
    // Uninitialized is harmless.
    for (int i = 0; i < blob.size(); ++i)
        blob[i] = char((i * 7 + i / 251) & 0xFF);
    QSqlQuery q(QSqlDatabase::database(fileConnection, false));
    // The blob is written straight into the file, so only the read path crosses the wire.
    q.prepare(QStringLiteral("update Registros set Template = ? where Ordem = 1"));
    q.addBindValue(blob);
    QVERIFY(q.exec());

    auto wire = startPeer({{QStringLiteral("Template"), type}});
    Conexao conexao;
    connect(conexao, *wire);
    const QByteArray back = conexao.query(QStringLiteral("select Template from Registros where Ordem = 1")).bytes(0, "Template");
    // Sizes are compared first, so a truncated read shows its length in the failure.
    QCOMPARE(back.size(), blob.size());
    QVERIFY(back == blob);
}

void TestWire::accentedTextSurvivesBothWays_data()
{
    QTest::addColumn<TdsType>("type");
    QTest::newRow("varchar") << TdsType::VarChar;
    QTest::newRow("nvarchar") << TdsType::NVarChar;
}

void TestWire::accentedTextSurvivesBothWays()
{
    QFETCH(TdsType, type);
    // The é, ç and ã lie outside ASCII, so varchar and nvarchar each exercise their own encoding
    // on the wire.
    const QString text = QStringLiteral("Café ação");
    auto wire = startPeer({{QStringLiteral("Texto"), type}});
    Conexao conexao;
    connect(conexao, *wire);
    // The text is spliced into the SQL literal and contains no quote that would need escaping.
    conexao.execute(QStringLiteral("insert into Textos (Texto) values ('%1')").arg(text));
    // The file is checked before reading back over the wire, so the write and the read directions
    // are tested separately.
    QCOMPARE(fileValue("select Texto from Textos").toString(), text);
    QCOMPARE(conexao.query(QStringLiteral("select Texto from Textos")).text(0, "Texto"), text);
}

void TestWire::insertOutputReturnsKey()
{
    auto wire = startPeer();
    Conexao conexao;
    connect(conexao, *wire);
    const ResultSet rs = conexao.execute(
        QStringLiteral("insert into Registros (Nome) output Inserted.Ordem values ('Pedido 8')"));
    QCOMPARE(rs.rowCount(), 1);
    // Two rows exist after init, so the key returned by the output clause is 3.
    QCOMPARE(rs.value(0, "Ordem").toLongLong(), 3);
    QCOMPARE(fileValue("select Nome from Registros where Ordem = 3").toString(), QStringLiteral("Pedido 8"));
}

void TestWire::errorInLaterStatementIsReported()
{
    auto wire = startPeer();
    Conexao conexao;
    connect(conexao, *wire);
    try {
        // The update succeeds and only the second statement names a missing table.
        conexao.execute(QStringLiteral("update Contador set Valor = 99 where Id = 1; select * from Inexistente"));
        QFAIL("the failing second statement went unreported");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbError::Kind::Statement);
        QVERIFY2(e.message().contains(QLatin1String("Inexistente")), qPrintable(e.message()));
    }
    // The update before the failing statement is kept; the error does not undo earlier statements
    // of the batch.
    QCOMPARE(fileValue("select Valor from Contador where Id = 1").toInt(), 99);
    // The connection is usable afterwards.
    QCOMPARE(conexao.query(QStringLiteral("select Valor from Contador where Id = 2")).text(0, "Valor"), "20");
}

void TestWire::transactionEndsAsAsked_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<int>("expected");
    QTest::newRow("commit keeps the write") << true << 11;
    QTest::newRow("rollback undoes it") << false << 10;
}

void TestWire::transactionEndsAsAsked()
{
    QFETCH(bool, commit);
    QFETCH(int, expected);
    auto wire = startPeer();
    Conexao conexao;
    connect(conexao, *wire);
    conexao.startTransaction();
    conexao.execute(QStringLiteral("update Contador set Valor = Valor + 1 where Id = 1"));
    // One branch per data row picks how the transaction ends.
    commit ? conexao.commit() : conexao.rollback();
    // The result is checked both through the same connection and in the file itself.
    QCOMPARE(conexao.query(QStringLiteral("select Valor from Contador where Id = 1")).text(0, "Valor"),
             QString::number(expected));
    QCOMPARE(fileValue("select Valor from Contador where Id = 1").toInt(), expected);
}

void TestWire::failedCommitLeavesNoTransactionOpen()
{
    // The server refuses the first commit and keeps its transaction open.
    int failures = 1;
    WirePeer wire(m_folder->path(), [&failures]() -> std::unique_ptr<SqlEngine> {
        return std::make_unique<FailingCommitEngine>(std::make_unique<SqliteEngine>(), failures);
    });
    Conexao conexao;
    connect(conexao, wire);
    conexao.startTransaction();
    conexao.execute(QStringLiteral("update Contador set Valor = Valor + 1 where Id = 1"));
    try {
        conexao.commit();
        QFAIL("the refused commit went unreported");
    } catch (const DbError &e) {
        // The refusal's text reaches the caller inside the DbError message.
        QVERIFY2(e.message().contains(QLatin1String("database is locked")), qPrintable(e.message()));
    }
    QCOMPARE(failures, 0);
    // After the refused commit, Conexao must not still consider itself inside a transaction.
    QVERIFY(!conexao.inTransaction());

    // Nothing of the failed transaction stays, and later writes take
    // effect on the server as each completes.
    conexao.execute(QStringLiteral("update Contador set Valor = 50 where Id = 2"));
    // Id 1 is still 10, so the uncommitted increment was discarded. Id 2 reads 50 at once with no
    // commit, so the later write took effect as it completed.
    QCOMPARE(fileValue("select Valor from Contador where Id = 1").toInt(), 10);
    QCOMPARE(fileValue("select Valor from Contador where Id = 2").toInt(), 50);
}

void TestWire::wrongPasswordShowsServerWordsOnly()
{
    auto wire = startPeer();
    ConnectionSettings settings = wire->settings();
    // The semicolon and braces test quoting, and the "Errada" prefix lets the test check that the
    // password never appears in the message.
    settings.password = QStringLiteral("Errada;x{y}");
    OdbcEngine engine;
    try {
        engine.open(settings);
        QFAIL("a wrong password opened the connection");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbError::Kind::Connect);
        // 18456 is SQL Server's login-failed error number, and the peer reports it the same way.
        QCOMPARE(e.nativeCode(), 18456);
        QVERIFY2(e.message().contains(QLatin1String("Login failed for user 'sa'.")), qPrintable(e.message()));
        QVERIFY2(!e.message().contains(QLatin1String("Errada")), qPrintable(e.message()));
    }
    QVERIFY(!engine.isOpen());
}

void TestWire::passwordsThatNeedBracesLogIn_data()
{
    QTest::addColumn<QString>("password");
    // In an ODBC connection string, a value containing ';', '=', braces or outer spaces must be
    // wrapped in braces with each '}' doubled. Without that, "a;UID=x" would end the password and
    // add a second UID key.
    QTest::newRow("semicolon and equals") << QStringLiteral("a;UID=x");
    QTest::newRow("braces inside") << QStringLiteral("a{b}c");
    QTest::newRow("brace at the end") << QStringLiteral("abc}");
    QTest::newRow("outer spaces") << QStringLiteral(" pw ");
    QTest::newRow("accented") << QStringLiteral("senhação");
}

void TestWire::passwordsThatNeedBracesLogIn()
{
    QFETCH(QString, password);
    // The peer checks the password it receives against this one.
    TdsPeer peer([] { return std::make_unique<CannedBackend>([](const QString &) {
        return QList<PeerStatementResult>{PeerStatementResult::count(0)};
    }); }, QStringLiteral("sa"), password);
    peer.start();
    ConnectionSettings settings;
    settings.server = peer.server();
    settings.username = QStringLiteral("sa");
    settings.password = password;
    OdbcEngine engine;
    engine.open(settings);
    QVERIFY(engine.isOpen());
    // Exactly one login shows the first attempt was accepted, with no retry.
    QCOMPARE(peer.logCount("login sa"), 1);
}

void TestWire::droppedReadIsRepeatedOnce()
{
    auto wire = startPeer();
    Conexao conexao;
    connect(conexao, *wire);
    // The peer breaks the link during the next batch containing this text.
    wire->peer().dropDuringBatch(QStringLiteral("select Valor"), false);
    const ResultSet rs = conexao.query(QStringLiteral("select Valor from Contador where Id = 1"));
    QCOMPARE(rs.text(0, "Valor"), QStringLiteral("10"));
    QCOMPARE(conexao.reconnects(), 1);
    // Two batches are seen: the dropped one and its single repeat after the reconnect.
    QCOMPARE(wire->peer().batchesContaining("select Valor"), 2);
}

void TestWire::droppedWriteIsNotRepeated()
{
    auto wire = startPeer();
    Conexao conexao;
    connect(conexao, *wire);
    wire->peer().dropDuringBatch(QStringLiteral("update Contador"), true);
    try {
        conexao.execute(QStringLiteral("update Contador set Valor = Valor + 1 where Id = 1"));
        QFAIL("a write on a broken link reported success");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbError::Kind::ConnectionLost);
    }
    QCOMPARE(conexao.reconnects(), 1);
    QCOMPARE(wire->peer().batchesContaining("update Contador"), 1);
    // Only one batch arrived and the file shows 11, so the write landed before the drop and was
    // not sent again; a repeat would have left 12.
    QCOMPARE(fileValue("select Valor from Contador where Id = 1").toInt(), 11);
    // Reconnected: the next statement works.
    QCOMPARE(conexao.query(QStringLiteral("select Valor from Contador where Id = 1")).text(0, "Valor"), "11");
}

void TestWire::refusedLoginsEndFailoverWithServerWords()
{
    auto wire = startPeer();
    Conexao conexao;
    connect(conexao, *wire);
    wire->peer().dropDuringBatch(QStringLiteral("select Valor"), false);
    // Every login after the drop is refused, so the reconnect cannot succeed and the read must
    // fail with the server's login error.
    wire->peer().refuseLogins(3);
    try {
        static_cast<void>(conexao.query(QStringLiteral("select Valor from Contador where Id = 1")));
        QFAIL("a read succeeded while the server refused every login");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QLatin1String("Login failed for user 'sa'.")), qPrintable(e.message()));
        // The message must not leak the peer's password.
        QVERIFY(!e.message().contains(wire->password()));
    }
    // At least one, since how many logins Conexao tries before giving up is its own choice.
    QVERIFY(wire->peer().logCount("login refused") >= 1);
}

void TestWire::consoleClaimIsRefusedWhileAnotherSessionHoldsIt()
{
    auto wire = startPeer();
    Conexao first;
    Conexao second;
    connect(first, *wire);
    connect(second, *wire);
    QVERIFY(first.claimConsole());
    QString holder;
    // The refused claim fills holder with the name of the session that holds the console.
    QVERIFY(!second.claimConsole(&holder));
    QVERIFY(!second.holdsConsole());
    // The driver logs in with the workstation's name, which the refused
    // console shows.
    QCOMPARE(holder, QSysInfo::machineHostName());

    // The holder's session drops: the server let go of the claim with it, so
    // the reconnect asks again before the read is repeated.
    wire->peer().dropDuringBatch(QStringLiteral("select Valor"), false);
    static_cast<void>(first.query(QStringLiteral("select Valor from Contador where Id = 1")));
    QCOMPARE(first.reconnects(), 1);
    QVERIFY(first.holdsConsole());
    // Three claims reached the server: the first session's, the second's refused one, and the
    // first session's new claim after its reconnect.
    QCOMPARE(wire->peer().batchesContaining(QStringLiteral("sp_getapplock")), 3);
    QVERIFY(!second.claimConsole());

    // Closed (or killed): the session ends and the other console takes over.
    first.close();
    // QTRY_VERIFY retries until its timeout, because the server lets go of the claim only once it
    // sees the closed session end.
    QTRY_VERIFY(second.claimConsole());
}

// Money and quantities print the same digits whichever engine the store
// runs on, up to the sums of many lines that a double no longer holds.
void TestWire::decimalsPrintAsOnTheEmbeddedEngine_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("number3");
    // Money rounds half away from zero, so 0,005 becomes R$ 0,01 and -0,005 becomes -R$ 0,01. As a
    // double, 0.015 sits just below 0,015 and would round to 0,01; the expected 0,02 requires
    // exact decimals.
    QTest::newRow("0,005") << 1 << "R$ 0,01" << "0,005" << "0,005";
    QTest::newRow("0,015") << 2 << "R$ 0,02" << "0,015" << "0,015";
    QTest::newRow("-0,005") << 3 << "-R$ 0,01" << "-0,005" << "-0,005";
    QTest::newRow("999.999.999.999,99") << 4 << "R$ 999.999.999.999,99" << "999.999.999.999,99" << "999.999.999.999,990";
    // Rounding to cents carries all the way up: 9.999.999.999.999,995 becomes R$
    // 10.000.000.000.000,00.
    QTest::newRow("9.999.999.999.999,995") << 5 << "R$ 10.000.000.000.000,00" << "9.999.999.999.999,995"
                                           << "9.999.999.999.999,995";
    QTest::newRow("sum of 1000 lines of 1.084.958,875") << 0 << "R$ 1.084.958.875,00" << "1.084.958.875"
                                                        << "1.084.958.875,000";
}

void TestWire::decimalsPrintAsOnTheEmbeddedEngine()
{
    QFETCH(int, id);
    QFETCH(QString, money);
    QFETCH(QString, quantity);
    QFETCH(QString, number3);
    // No declared type: SQLite keeps the long decimal as the text it is.
    fileExec(QStringLiteral("create table Valores (Id integer primary key, Valor)"));
    // Row 5 is inserted as quoted text so that its last digit survives in the file.
    fileExec(QStringLiteral("insert into Valores values (1, 0.005), (2, 0.015), (3, -0.005), (4, 999999999999.99),"
                            " (5, '9999999999999.995')"));
    fileExec(QStringLiteral("create table Linhas (Valor numeric)"));
    // The recursive CTE counts 1 to 1000 and inserts one line per number.
    fileExec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000)"
                            " insert into Linhas select 1084958.875 from n"));
    const QString sql = id == 0 ? QStringLiteral("select Sum(Valor) As Valor from Linhas")
                                : QStringLiteral("select Valor from Valores where Id = %1").arg(id);

    auto wire = startPeer({{QStringLiteral("Valor"), TdsType::Numeric}});
    Conexao overWire;
    connect(overWire, *wire);
    Conexao embedded;
    embedded.settings() = wire->settings();
    // The second connection reads the same folder through the embedded engine, so both paths see
    // the same stored values.
    embedded.settings().server = QStringLiteral("embedded:") + m_folder->path();
    embedded.open();

    // Both connections must yield the same three printed forms for the same stored value.
    for (Conexao *conexao : {&overWire, &embedded}) {
        const QVariant value = conexao->query(sql).value(0, QStringLiteral("Valor"));
        QCOMPARE(ValueFormat::apply(value, QStringLiteral("money")), money);
        QCOMPARE(ValueFormat::apply(value, QStringLiteral("quantity")), quantity);
        QCOMPARE(ValueFormat::apply(value, QStringLiteral("number:3")), number3);
    }
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
