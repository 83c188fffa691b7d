/*
 * Tests that the program's start-up schema step, TGerenciadorTabela::CriarTabelaReportBuild,
 * brings a SQLite store from many starting states to the expected repository tables, columns,
 * indexes and rb_field stamp rows, and that a second run then changes nothing. The program's
 * Conexao runs on an engine wrapped in RecordingEngine, which copies each batch into m_sent. A
 * second connection named "look" reads the same file, and the helpers raw, rawColumn, columnsOf,
 * stampRows and snapshot work through it. Further tests cover TSchemaBuilder's status codes, its
 * three UpdateTable modes, the absence of a stamp after a failed creation, lookups that send no
 * definitions, the print-job table, and schema-free statement text.
 */
#include "connection/Conexao.h"
#include "connection/SqlEngine.h"
#include "demo/DemoStore.h"
#include "queue/PrintJobs.h"
#include "util/Log.h"
#include "util/UserDialogs.h"
#include "schema/CriarTabelasRB.h"
#include "schema/TGerenciadorTabela.h"
#include "schema/TSchemaBuilder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
// Passes every batch to the real engine and keeps its text.
class RecordingEngine : public SqlEngine {
public:
    // Holds only a reference to the log, so the list must outlive the engine; the fixture's m_sent
    // does, because cleanup resets m_conexao first.
    RecordingEngine(std::unique_ptr<SqlEngine> inner, QStringList &log) : m_inner(std::move(inner)), m_log(log) {}
    void open(const ConnectionSettings &s) override { m_inner->open(s); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    ResultSet run(const QString &batch) override
    {
        // The batch is logged before it runs, so a batch that throws or fails is still recorded.
        m_log << batch;
        return m_inner->run(batch);
    }
    void beginTransaction() override { m_inner->beginTransaction(); }
    void commit() override { m_inner->commit(); }
    void rollback() override { m_inner->rollback(); }

private:
    std::unique_ptr<SqlEngine> m_inner;
    QStringList &m_log;
};

// One expected index: the table it must belong to, whether it is unique, and its key columns in
// key order.
struct ExpectedIndex {
    QString table;
    bool unique;
    QStringList columns;
};

// Columns each table must have after a run. Both sides are sorted before comparing, so list order
// is ignored but spelling and case must match exactly.
const QMap<QString, QStringList> expectedColumns = {
    {"rb_field", {"table_name", "field_name", "field_alias", "datatype", "selectable", "searchable", "sortable",
                  "autosearch", "mandatory"}},
    {"rb_folder", {"folder_id", "folder_name", "parent_id"}},
    {"rb_item", {"item_id", "folder_id", "id_online", "item_name", "item_size", "item_type", "modified", "deleted",
                 "template", "Seguranca"}},
    {"rb_join", {"table_name1", "table_name2", "join_type", "field_names1", "operators", "field_names2"}},
    {"rb_table", {"table_name", "table_alias"}},
    {"VX_Atualizacoes_Tabelas", {"Ordem", "Tabela", "Data_Hora"}},
};

const QMap<QString, ExpectedIndex> expectedIndexes = {
    {"rb_table_field_name_idx", {"rb_field", true, {"table_name", "field_name"}}},
    {"rb_table_field_alias_idx", {"rb_field", true, {"table_name", "field_alias"}}},
    {"folder_idx", {"rb_folder", false, {"folder_id"}}},
    {"parent_idx", {"rb_folder", false, {"parent_id"}}},
    {"item_id_idx", {"rb_item", false, {"item_id"}}},
    {"folder_item_name_idx", {"rb_item", false, {"folder_id", "item_type", "item_name"}}},
    {"rb_table1_table2_idx", {"rb_join", true, {"table_name1", "table_name2"}}},
    {"table_name_idx", {"rb_table", true, {"table_name"}}},
};

const QString bookkeeping = QStringLiteral("VX_Atualizacoes_Tabelas");
}

// Each test gets fresh, empty embedded databases, the program's connection
// on them, and a second, plain SQLite connection that looks at the file
// without the dialect in between.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void startingStates_data();
    void startingStates();
    void statusCodes_data();
    void statusCodes();
    void stampWrites();
    void failedCreationLeavesNoStamp();
    void existingObjectsSendNoDefinition();
    void printJobTable_data();
    void printJobTable();
    void repositoryNamesNoSchema();

private:
    void prepare(const QString &state);
    // Runs through the program's connection, so the batch is recorded in m_sent; raw bypasses
    // both.
    void exec(const QString &sql) { m_conexao->execute(sql); }
    void raw(const QString &sql);
    QStringList rawColumn(const QString &sql);
    QStringList columnsOf(const QString &table);
    QStringList stampRows();
    QStringList snapshot();
    void createBookkeeping(bool withTabela, bool withDataHora);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Conexao> m_conexao;
    // Shared by reference with the RecordingEngine that init installs; cleared at each init.
    QStringList m_sent;
};

void TestSchema::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The directory starts as an empty store, so every test begins without repository tables.
    DemoStore::createEmpty(m_dir->path()); // the queue tables are beside, as in a store
    m_sent.clear();
    // The factory must be set before Conexao is built and opened, or the connection would get an
    // engine that logs nothing.
    Conexao::setEngineFactory([this](const ConnectionSettings &s) -> std::unique_ptr<SqlEngine> {
        return std::make_unique<RecordingEngine>(Conexao::createDefaultEngine(s), m_sent);
    });
    m_conexao = std::make_unique<Conexao>();
    m_conexao->setServer(DemoStore::serverFor(m_dir->path()));
    m_conexao->open();
    // A named connection, so the default Qt connection is left alone; cleanup closes and removes
    // it by that name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
    db.setDatabaseName(m_dir->filePath(QStringLiteral("VX_Principal.db")));
    QVERIFY(db.open());
}

void TestSchema::cleanup()
{
    // Both connections close before the directory is deleted, because the database file lives
    // inside it.
    m_conexao.reset();
    Conexao::setEngineFactory(nullptr);
    QSqlDatabase::database(QStringLiteral("look")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    m_dir.reset();
}

void TestSchema::raw(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("look")));
    // QVERIFY2 returns only from this helper; the test is marked failed, but its caller keeps
    // running.
    QVERIFY2(q.exec(sql), qPrintable(sql));
}

QStringList TestSchema::rawColumn(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("look")));
    // The helper returns a value, so QVERIFY cannot be used; a bad query aborts the run instead.
    if (!q.exec(sql))
        qFatal("%s", qPrintable(sql));
    QStringList values;
    while (q.next())
        values << (q.isNull(0) ? QStringLiteral("<null>") : q.value(0).toString());
    return values;
}

QStringList TestSchema::columnsOf(const QString &table)
{
    // A missing table yields no rows, so an empty list doubles as an existence check.
    QStringList names = rawColumn(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    names.sort(Qt::CaseInsensitive);
    return names;
}

QStringList TestSchema::stampRows()
{
    // Fewer than three columns means the table is missing or lacks a column the query names; that
    // query would then hit qFatal, so no stamps are reported instead.
    if (columnsOf(bookkeeping).size() < 3)
        return {};
    // Ordering by rowid puts the oldest rows first, which startingStates relies on when it
    // compares the kept prefix.
    return rawColumn(
        QStringLiteral("SELECT Data_Hora FROM VX_Atualizacoes_Tabelas WHERE Tabela = 'rb_field' ORDER BY rowid"));
}

// Everything a run could change: the catalogue with each object's text,
// and every row of the bookkeeping table.
QStringList TestSchema::snapshot()
{
    // Including each object's SQL text means a changed definition shows up, not just an added or
    // dropped name; coalesce keeps rows for objects with no SQL text, such as automatic indexes.
    QStringList all = rawColumn(QStringLiteral(
        "SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master ORDER BY type, name"));
    // Reading the table only when it exists keeps rawColumn from aborting on a missing table.
    if (!rawColumn(QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'VX_Atualizacoes_Tabelas'")).isEmpty())
        all << rawColumn(QStringLiteral("SELECT * FROM VX_Atualizacoes_Tabelas ORDER BY rowid"));
    return all;
}

void TestSchema::createBookkeeping(bool withTabela, bool withDataHora)
{
    // Built with the program's own builder, so the table has whatever CreateTable gives, plus the
    // chosen fields.
    TSchemaBuilder builder(m_conexao.get());
    builder.CreateTable(bookkeeping);
    if (withTabela)
        builder.CreateField(bookkeeping, QStringLiteral("Tabela"), QStringLiteral("Varchar(50)"));
    if (withDataHora)
        builder.CreateField(bookkeeping, QStringLiteral("Data_Hora"), QStringLiteral("DateTime"));
}

void TestSchema::prepare(const QString &state)
{
    // States handled before the full run are built by hand. Every later state starts from a
    // complete repository and then damages it through the raw connection.
    TGerenciadorTabela manager(m_conexao.get());
    if (state == QLatin1String("empty database"))
        return;
    if (state == QLatin1String("bookkeeping table without Tabela"))
        return createBookkeeping(false, true);
    if (state == QLatin1String("bookkeeping table without Data_Hora"))
        return createBookkeeping(true, false);
    if (state == QLatin1String("stamp present, no repository table")) {
        createBookkeeping(true, true);
        return exec(QStringLiteral("Insert Into VX_Atualizacoes_Tabelas (Tabela, Data_Hora) "
                                   "Values ('rb_field', '2023-03-01 08:00:00.000')"));
    }
    if (state == QLatin1String("two tables present, no stamp")) {
        // The first two repository tables are created from their own statements, with no stamp
        // written.
        for (const CriarTabelasRB::Table &t : CriarTabelasRB::tables().mid(0, 2))
            exec(t.statement);
        return;
    }
    manager.CriarTabelaReportBuild();
    if (state == QLatin1String("repository up to date"))
        return;
    if (state == QLatin1String("stamp older than the program's"))
        return raw(QStringLiteral("UPDATE VX_Atualizacoes_Tabelas SET Data_Hora = '2021-01-10 09:00:00.000'"));
    if (state == QLatin1String("null stamp"))
        return raw(QStringLiteral("UPDATE VX_Atualizacoes_Tabelas SET Data_Hora = NULL"));
    if (state == QLatin1String("rb_join missing"))
        return raw(QStringLiteral("DROP TABLE rb_join"));
    if (state == QLatin1String("rb_field missing, stamp kept"))
        return raw(QStringLiteral("DROP TABLE rb_field"));
    if (state == QLatin1String("index parent_idx missing"))
        return raw(QStringLiteral("DROP INDEX parent_idx"));
    if (state == QLatin1String("rb_item without id_online"))
        return raw(QStringLiteral("ALTER TABLE rb_item DROP COLUMN id_online"));
    // A state name in the data table that matches no branch here fails the test.
    QFAIL("unknown state");
}

void TestSchema::startingStates_data()
{
    QTest::addColumn<QString>("state");
    // Stamp rows of "rb_field" after the run, and how many of the rows
    // there before keep their time (the others must be fresh).
    QTest::addColumn<int>("stamps");
    QTest::addColumn<int>("keptStamps");

    // stamps counts rb_field rows after the run. keptStamps counts how many leading rows keep
    // their old time; rows past that must be fresh.
    QTest::newRow("empty database") << "empty database" << 1 << 0;
    QTest::newRow("repository up to date: nothing changes") << "repository up to date" << 1 << 1;
    // The existing stamp row is kept and a second row is appended, the same outcome as UpdateTable
    // with 2 in stampWrites.
    QTest::newRow("stamp present, no table: second stamp row") << "stamp present, no repository table" << 2 << 1;
    QTest::newRow("bookkeeping without Tabela") << "bookkeeping table without Tabela" << 1 << 0;
    QTest::newRow("bookkeeping without Data_Hora") << "bookkeeping table without Data_Hora" << 1 << 0;
    // One row with none kept: the old row is rewritten in place, not added to.
    QTest::newRow("older stamp is refreshed") << "stamp older than the program's" << 1 << 0;
    QTest::newRow("null stamp is refreshed") << "null stamp" << 1 << 0;
    QTest::newRow("partial repository without stamp") << "two tables present, no stamp" << 1 << 0;
    // The missing table is recreated while the current stamp keeps its time.
    QTest::newRow("one table missing under a current stamp") << "rb_join missing" << 1 << 1;
    QTest::newRow("rb_field missing: stamp row added") << "rb_field missing, stamp kept" << 2 << 1;
    QTest::newRow("one index missing") << "index parent_idx missing" << 1 << 1;
    QTest::newRow("rb_item without id_online") << "rb_item without id_online" << 1 << 1;
}

void TestSchema::startingStates()
{
    QFETCH(QString, state);
    QFETCH(int, stamps);
    QFETCH(int, keptStamps);
    prepare(state);
    const QStringList before = stampRows();
    // Starts one second early, as a margin for the seconds-precision check below.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);

    TGerenciadorTabela(m_conexao.get()).CriarTabelaReportBuild();

    for (auto it = expectedColumns.cbegin(); it != expectedColumns.cend(); ++it) {
        QStringList expected = it.value();
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(columnsOf(it.key()), expected);
    }
    for (auto it = expectedIndexes.cbegin(); it != expectedIndexes.cend(); ++it) {
        const QString name = it.key();
        // Expecting a one-element list proves both that the index exists and which table it
        // belongs to.
        QCOMPARE(rawColumn(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = '%1'")
                               .arg(name)),
                 QStringList{it->table});
        QCOMPARE(rawColumn(QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(name)),
                 it->columns);
        QCOMPARE(rawColumn(QStringLiteral("SELECT \"unique\" FROM pragma_index_list('%1') WHERE name = '%2'")
                               .arg(it->table, name)),
                 QStringList{it->unique ? "1" : "0"});
    }
    const QStringList after = stampRows();
    QCOMPARE(after.size(), stamps);
    // Compares only the kept prefix; with keptStamps 0 both sides are empty.
    QCOMPARE(after.mid(0, keptStamps), before.mid(0, keptStamps));
    for (const QString &fresh : after.mid(keptStamps)) {
        const QDateTime at = QDateTime::fromString(fresh.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Stamps are cut to whole seconds, so started also drops its milliseconds. Example:
        // started 10:00:05.700 becomes 10:00:04.700 after the minus one second, then 10:00:04.000;
        // a stamp at 10:00:05.123 reads as 10:00:05 and passes.
        QVERIFY2(at >= started.addMSecs(-started.time().msec()), qPrintable(fresh));
    }

    // The state reached is stable: a second start changes nothing.
    const QStringList settled = snapshot();
    // Runs a second time on the settled database; snapshot must match exactly.
    TGerenciadorTabela(m_conexao.get()).CriarTabelaReportBuild();
    QCOMPARE(snapshot(), settled);
}

void TestSchema::statusCodes_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("table");
    // Expected codes: 0 when the table exists and its first stamp row is not earlier than
    // versionStamp; 1 when that row is earlier or null; 2 when the table or the stamp row is
    // missing.
    QTest::addColumn<int>("code");

    // A one-column table is enough for these rows to count rb_field as present.
    const QString table = QStringLiteral("Create Table rb_field (table_name varchar(60))");
    const QString stamp = QStringLiteral("Insert Into VX_Atualizacoes_Tabelas (Tabela, Data_Hora) Values ('rb_field', %1)");
    const QString equal = stamp.arg(QStringLiteral("'2022-05-05 12:07:00.000'"));
    const QString earlier = stamp.arg(QStringLiteral("'2022-05-05 12:06:59.000'"));
    const QString later = stamp.arg(QStringLiteral("'2024-01-01 00:00:00.000'"));

    QTest::newRow("stamp equal to the program's") << QStringList{table, equal} << "rb_field" << 0;
    QTest::newRow("later stamp") << QStringList{table, later} << "rb_field" << 0;
    QTest::newRow("one second earlier") << QStringList{table, earlier} << "rb_field" << 1;
    QTest::newRow("null Data_Hora reads as 1899") << QStringList{table, stamp.arg("null")} << "rb_field" << 1;
    // Only the first inserted rb_field row decides the code, as this row and the next show with
    // the same two rows in swapped order.
    QTest::newRow("first row decides: old first") << QStringList{table, earlier, later} << "rb_field" << 1;
    QTest::newRow("first row decides: new first") << QStringList{table, later, earlier} << "rb_field" << 0;
    QTest::newRow("table without stamp row") << QStringList{table} << "rb_field" << 2;
    QTest::newRow("stamp without table") << QStringList{later} << "rb_field" << 2;
    // A view named rb_field is treated as a missing table, even with a current stamp.
    QTest::newRow("a view is not a user table")
        << QStringList{QStringLiteral("Create View rb_field As Select 1 As x"), later} << "rb_field" << 2;
    // Unquoted, the name would turn the lookup into "any user table".
    QTest::newRow("quote in the name is compared, not run")
        << QStringList{table, later} << "x' or NAME like '%" << 2;
}

void TestSchema::statusCodes()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, table);
    QFETCH(int, code);
    // The bookkeeping table needs both columns before the stamp inserts can run.
    createBookkeeping(true, true);
    for (const QString &s : statements)
        exec(s);
    QCOMPARE(TSchemaBuilder(m_conexao.get()).TableSatusCode(table, TGerenciadorTabela::versionStamp()), code);
}

void TestSchema::stampWrites()
{
    createBookkeeping(true, true);
    // Two rb_field rows, one of them null, plus a row for another table that no mode may touch.
    exec(QStringLiteral("Insert Into VX_Atualizacoes_Tabelas (Tabela, Data_Hora) Values ('rb_field', '2020-01-01 00:00:00.000')"));
    exec(QStringLiteral("Insert Into VX_Atualizacoes_Tabelas (Tabela, Data_Hora) Values ('rb_field', null)"));
    exec(QStringLiteral("Insert Into VX_Atualizacoes_Tabelas (Tabela, Data_Hora) Values ('other', '2020-01-01 00:00:00.000')"));
    TSchemaBuilder builder(m_conexao.get());

    // Mode 0 leaves both rows as they were.
    builder.UpdateTable(0, QStringLiteral("rb_field"));
    QCOMPARE(stampRows(), (QStringList{"2020-01-01 00:00:00.000", "<null>"}));

    // Mode 1 rewrites every rb_field row to the current time, including the null one, and leaves
    // the 'other' row alone.
    builder.UpdateTable(1, QStringLiteral("rb_field"));
    const QStringList updated = stampRows();
    QCOMPARE(updated.size(), 2);
    for (const QString &at : updated)
        QVERIFY2(at.startsWith(QDate::currentDate().toString(Qt::ISODate)), qPrintable(at));
    QCOMPARE(rawColumn(QStringLiteral("SELECT Data_Hora FROM VX_Atualizacoes_Tabelas WHERE Tabela = 'other'")),
             QStringList{"2020-01-01 00:00:00.000"});

    // Mode 2 appends a row, taking the count from two to three.
    builder.UpdateTable(2, QStringLiteral("rb_field"));
    QCOMPARE(stampRows().size(), 3);
}

// A stamp written before a failed creation would stop every later start
// from completing the repository.
void TestSchema::failedCreationLeavesNoStamp()
{
    // A view holding a repository table's name makes creation throw AppError.
    exec(QStringLiteral("Create View rb_item As Select 1 As item_id"));
    QVERIFY_THROWS_EXCEPTION(AppError, TGerenciadorTabela(m_conexao.get()).CriarTabelaReportBuild());
    QVERIFY(stampRows().isEmpty());

    // Once the view is gone, the next run must complete everything and write exactly one stamp.
    exec(QStringLiteral("Drop View rb_item"));
    TGerenciadorTabela(m_conexao.get()).CriarTabelaReportBuild();
    QCOMPARE(stampRows().size(), 1);
    for (const CriarTabelasRB::Table &table : CriarTabelasRB::tables())
        QVERIFY2(!columnsOf(table.name).isEmpty(), qPrintable(table.name));
    for (const QString &index : expectedIndexes.keys())
        QCOMPARE(rawColumn(QStringLiteral("SELECT name FROM sqlite_master WHERE name = '%1'").arg(index)),
                 QStringList{index});
}

void TestSchema::existingObjectsSendNoDefinition()
{
    createBookkeeping(true, true);
    // Clearing the log after setup means only the three calls below are counted.
    m_sent.clear();
    TSchemaBuilder builder(m_conexao.get());
    builder.CreateTable(bookkeeping);
    builder.CreateField(bookkeeping, QStringLiteral("Tabela"), QStringLiteral("Varchar(50)"));
    // A lower-case column name must still be found as the existing Data_Hora.
    builder.CreateField(bookkeeping, QStringLiteral("data_hora"), QStringLiteral("DateTime"));
    // One batch per call, and none of them a Create Table or Alter Table.
    QCOMPARE(m_sent.size(), 3);
    for (const QString &sent : m_sent)
        QVERIFY2(!sent.contains(QLatin1String("Create Table"), Qt::CaseInsensitive)
                     && !sent.contains(QLatin1String("Alter Table"), Qt::CaseInsensitive),
                 qPrintable(sent));
}

// The print-job table comes with every start, complete; a database where
// it cannot be made does not stop the start, and the queues then say so.
void TestSchema::printJobTable_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("usable");
    QTest::newRow("missing") << QString() << true;
    QTest::newRow("made by an older version, columns missing")
        << QStringLiteral("Create Table VX_Bandeli_Trabalhos(Ordem int identity(1,1) not null)") << true;
    QTest::newRow("a view in its place: it cannot be created")
        << QStringLiteral("Create View VX_Bandeli_Trabalhos As Select 1 As Ordem") << false;
}

void TestSchema::printJobTable()
{
    QFETCH(QString, before);
    QFETCH(bool, usable);
    setLogEnabled(false);
    // An empty string means no object stands in the table's place before the run.
    if (!before.isEmpty())
        exec(before);

    TGerenciadorTabela(m_conexao.get()).CriarTabelaReportBuild();

    ScriptedDialogs dialogs;
    // The scripted dialogs are installed only while PrintJobs is built and removed before any
    // QCOMPARE can return from the test, so the global never keeps pointing at this local object.
    UserDialogs::install(&dialogs);
    PrintJobs jobs(*m_conexao, 1);
    const bool tracking = jobs.tracking();
    UserDialogs::install(nullptr);
    QCOMPARE(tracking, usable);
    if (usable) {
        // The expected columns are Ordem plus every column PrintJobs declares.
        QStringList expected{QStringLiteral("Ordem")};
        for (const PrintJobs::Column &column : PrintJobs::columns())
            expected << column.name;
        expected.sort(Qt::CaseInsensitive);
        QCOMPARE(columnsOf(PrintJobs::tableName), expected);
        // A usable table leaves no lasting message.
        QVERIFY(dialogs.lasting.isEmpty());
        const QStringList settled = snapshot();
        TGerenciadorTabela(m_conexao.get()).CriarTabelaReportBuild();
        QCOMPARE(snapshot(), settled);
    } else {
        // When the table cannot be made, a lasting message must name it.
        QVERIFY2(dialogs.lasting.contains(PrintJobs::tableName), qPrintable(dialogs.lasting));
    }
}

// Bandeli's own SQL Server login creates its tables in a schema of its own
// (its default one). A statement that names a schema (dbo.rb_field) aims
// past the table just made there, and the server refuses it at every
// start; the embedded engine cannot show that, as it has no schemas.
void TestSchema::repositoryNamesNoSchema()
{
    for (const CriarTabelasRB::Table &table : CriarTabelasRB::tables()) {
        // The statement must begin exactly with the bare table name, with no schema prefix.
        QVERIFY2(table.statement.startsWith(QStringLiteral("CREATE TABLE %1 (").arg(table.name)),
                 qPrintable(table.statement));
        for (const CriarTabelasRB::Index &index : table.indexes)
            QVERIFY2(index.statement.contains(QStringLiteral(" ON %1 (").arg(table.name)), qPrintable(index.statement));
    }
}

// Runs without a GUI application object; the moc include below is needed because the Q_OBJECT
// class is defined in this file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
