/*
 * Checks that the SQLite engine behind an embedded folder runs the statement dialect the
 * application sends. That dialect includes two-dot database prefixes, GetDate, output Inserted,
 * Set DateFormat, catalogue views, Format and identity columns, and the results must be what the
 * queues and the report repository read back. Each test builds a fresh EmbeddedFolder, seeds it
 * through run, and compares the returned ResultSet cell by cell; the table scripts and insert
 * prefixes in the anonymous namespace are shared fixtures. Tests that change process-wide state,
 * the installed Clock or Conexao's engine factory, undo it with a scope guard so later tests start
 * from the defaults. Opening failures, transactions and a second concurrent connection are checked
 * against SqliteEngine and Conexao directly.
 */
#include "EmbeddedFolder.h"
#include "FailingCommitEngine.h"

#include "connection/Conexao.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "util/Clock.h"

#include "connection/SqliteDateTime.h"
#include "connection/SqliteEngine.h"
#include "connection/SqlValues.h"

#include <QScopeGuard>
#include <QSysInfo>

#include <type_traits>

using namespace Qt::StringLiterals;

// An engine owns its SQLite handle: a copy would close it twice.
static_assert(!std::is_copy_constructible_v<SqliteEngine> && !std::is_copy_assignable_v<SqliteEngine>);

// The queues' polling statements come from their builders, as sent; the
// inserts are written here as the queues write them, values appended.
namespace {

// Run in array order by createQueueTables. The tables live under two database prefixes,
// VX_Principal and M7_Real, so every test that uses them also checks that each prefix reaches its
// own database. The last two entries are multi-statement batches that seed one row in each of the
// three ERP lookup tables and three templates, 1_1 → 10, 1_2 → 20 and 2_1 → 30.
// pendingListOfTheDay reads those as ID_Template.
const QString queueTables[] = {
    u"Create Table VX_Principal..VX_Bandeli_Registros (Ordem int identity(1,1) primary key, Guia int,"
    " Ordem_Filial int, Template_Tipo varchar(10) not null, Ordem_Usuario int, Ordem_Registro int,"
    " Quantidade int, Versao varchar(20), Gerada datetime default getdate(), Impresso datetime null,"
    " Prioridade int default 0)"_s,
    u"Create Table VX_Principal..VX_Bandeli_Registros_Produtos (Ordem int identity(1,1) primary key,"
    " Ordem_Bandeli int, Ordem_Movimento_Prod_Serv int, Ordem_Operador int, Impresso datetime)"_s,
    u"Create Table VX_Principal..VX_Bandeli_Template (Template_Tipo varchar(10), ID_Template int)"_s,
    u"Create Table VX_Principal..VX_Bandeli_Impressoras (Guia int, Impressora varchar(100))"_s,
    u"Create Table M7_Real..Movimento (Ordem int primary key, Sequencia int, Qtde_Total_Prod int,"
    " Preco_Final_Somado money, Tipo_Operacao varchar(3), Ordem_Filial int, Desefetivado_Financeiro bit,"
    " Desefetivado_Estoque bit, Efetivado_Financeiro bit, Data_Efetivado_Financeiro datetime,"
    " Ordem_Funcionario_Efetivacao_Financeiro int, Ordem_Financeiro int, Ordem_Vendedor1 int,"
    " Ordem_Cli_For int, Data_Criacao datetime, Data_Alteracao datetime,"
    " Data_Passou_Efetivacao_Estoque datetime, Ordem_Operador int)"_s,
    u"Create Table M7_Real..Movimento_Ordem_Servico (Ordem_Movimento int, Numero int)"_s,
    u"Create Table M7_Real..Financeiro_Contas (Ordem int primary key)"_s,
    u"Create Table M7_Real..Funcionarios (Ordem int primary key)"_s,
    u"Create Table M7_Real..Cli_For (Ordem int primary key)"_s,
    u"Create Table M7_Real..Prod_Serv_Precos (Preco money, Ordem_Tabela_Preco int, Ordem_Prod_Serv int)"_s,
    u"Insert Into M7_Real..Financeiro_Contas (Ordem) Values (1); Insert Into M7_Real..Funcionarios (Ordem)"
    " Values (1); Insert Into M7_Real..Cli_For (Ordem) Values (1)"_s,
    u"Insert Into VX_Principal..VX_Bandeli_Template (Template_Tipo, ID_Template) Values ('1_1', 10);"
    " Insert Into VX_Principal..VX_Bandeli_Template (Template_Tipo, ID_Template) Values ('1_2', 20);"
    " Insert Into VX_Principal..VX_Bandeli_Template (Template_Tipo, ID_Template) Values ('2_1', 30)"_s,
};

const QString insertGuia1 =
    u" Insert Into VX_Principal..VX_Bandeli_Registros  (Guia,Ordem_Filial,Template_Tipo,Ordem_Usuario,"
    "Ordem_Registro,  Quantidade,Versao)  Values (1,1,'1_1',"_s;

// Like insertGuia1 but for Guia 2 and template '1_2', with Gerada listed and an output
// Inserted.Ordem clause. Running it therefore returns the new identity as a one-row result.
// Callers append four values and a Gerada expression, e.g. outputInsertedReturnsNewKey passes
// Getdate().
const QString insertGuia2 =
    u" Insert Into VX_Principal..VX_Bandeli_Registros  (Guia,Ordem_Filial,Template_Tipo,Ordem_Usuario,"
    "  Ordem_Registro,Quantidade,Versao,Gerada)  output Inserted.Ordem   Values (2,1,'1_2',"_s;

// Pieces of a probe against sys.databases that answers with one column RESULTAO holding 'S' or
// 'N'. Joined in order they leave the database name out; it belongs right after the first piece,
// before its closing quote, which is where existeBase inserts it.
const QString existeBaseParts[] = {
    u" IF (EXISTS (SELECT name FROM sys.databases Where name = '"_s,
    u"')) "_s, u" BEGIN "_s, u"   SELECT 'S' RESULTAO"_s, u" END "_s, u"   ELSE "_s, u"     BEGIN "_s,
    u"       SELECT 'N' RESULTAO"_s, u"     END "_s,
};

const QString repositoryScript = uR"(CREATE TABLE rb_field (
  table_name varchar(60),
  field_name varchar(60),
  field_alias varchar(60),
  datatype varchar(60),
  selectable char,
  searchable char,
  sortable char,
  autosearch char,
  mandatory char,
  /* Keys */
  PRIMARY KEY (table_name, field_name)
)
CREATE UNIQUE INDEX rb_table_field_name_idx ON rb_field (table_name, field_name)
CREATE UNIQUE INDEX rb_table_field_alias_idx ON dbo.rb_field (table_name, field_alias)
CREATE TABLE rb_folder (
  folder_id int NOT NULL identity(1,1),
  folder_name varchar(60),
  parent_id int,
  /* Keys */
  PRIMARY KEY (folder_name, parent_id)
)
CREATE INDEX folder_idx ON rb_folder (folder_id)
CREATE INDEX parent_idx ON rb_folder (parent_id)
CREATE TABLE rb_item (
  item_id int NOT NULL identity(1,1),
  folder_id int,
  id_online int,
  item_name varchar(60),
  item_size int,
  item_type int,
  modified datetime,
  [deleted] datetime,
  template image,
  Seguranca varchar(50),
  /* Keys */
  PRIMARY KEY (folder_id, item_name, item_type, modified)
)
CREATE INDEX item_id_idx ON rb_item (item_id)
CREATE INDEX folder_item_name_idx ON rb_item (folder_id, item_type, item_name)
CREATE TABLE rb_join (
  table_name1 varchar(60),
  table_name2 varchar(60),
  join_type varchar(60),
  field_names1 varchar(255),
  operators varchar(60),
  field_names2 varchar(255),
  /* Keys */
  PRIMARY KEY (table_name1, table_name2)
)
CREATE UNIQUE INDEX rb_table1_table2_idx ON rb_join (table_name1, table_name2)
CREATE TABLE rb_table (
  table_name varchar(60),
  table_alias varchar(60) NOT NULL,
  /* Keys */
  PRIMARY KEY (table_name)
)
CREATE UNIQUE INDEX table_name_idx ON rb_table (table_name)
)"_s;

// Quotes text through SqlValues, the same quoting the application applies. literalsPassUnchanged
// uses it for text holding a single quote.
QString quoted(const QString &text) { return SqlValues::quoted(text); }

// Parses the millisecond timestamps used in the inserts below. Text that does not match gives an
// invalid QDateTime, so a mistyped value makes the comparison fail rather than throw.
QDateTime at(const QString &text) { return QDateTime::fromString(text, u"yyyy-MM-dd HH:mm:ss.zzz"_s); }

// Collects one column from every row, in row order, as integers, so a whole result can be checked
// against a list in one QCOMPARE. A null or non-numeric cell becomes 0 through toLongLong.
QList<qlonglong> column(const ResultSet &rows, const QString &name)
{
    QList<qlonglong> values;
    for (int r = 0; r < rows.rowCount(); ++r)
        values.append(rows.value(r, name).toLongLong());
    return values;
}

} // namespace

// Each private slot is a QtTest case. QtTest runs a slot once per row that its matching _data slot
// adds, fetching the row's values with QFETCH.
class TestSqliteEngine : public QObject {
    Q_OBJECT

private slots:
    // Grouped as the definitions below: opening and connection errors, then the queues'
    // statements, catalogue look-ups, and finally the helpers' statements, value types and
    // transactions.
    void openFailsClearly_data();
    void openFailsClearly();
    void conexaoOnMissingFolderFails();
    void conexaoQueryWhenClosedFails();
    void databaseNamesInEverySpelling_data();
    void databaseNamesInEverySpelling();

    void dayTestMatchesExactlyThatDay();
    void pendingListOfTheDay();
    void rangeTakesTheLastDayWhole();
    void geradaDefaultsToLocalInsertionTime();
    void outputInsertedReturnsNewKey();
    void twoStatementUpdateTakesEffectWhole();
    void errorInSecondStatementIsThrown();
    void topOneTakesOldestChange();

    void existeBase_data();
    void existeBase();
    void sysobjectsFindsUserTablesOnly_data();
    void sysobjectsFindsUserTablesOnly();
    void syscolumnsFindsColumn_data();
    void syscolumnsFindsColumn();
    void stampTableUpkeep();
    void guardedCreationRunsTwice();
    void identityAddedLater();
    void repositoryScriptNumbersIdentities();
    void repositoryKeysHold_data();
    void repositoryKeysHold();

    void formatAsOnPtBrConnection_data();
    void formatAsOnPtBrConnection();
    void formatTakesACulture();
    void serverNameIsHostName();
    void literalsPassUnchanged_data();
    void literalsPassUnchanged();
    void valuesComeBackTyped();
    void transactionsCommitAndRollBack();
    void failedCommitLeavesNoTransactionOpen();
    void anotherWriterAtTheSameTime();

private:
    // A folder with the queue tables, the ERP tables and the templates.
    static void createQueueTables(EmbeddedFolder &db)
    {
        // The seeding inserts come last in the array because they need their tables to exist
        // already.
        for (const QString &statement : queueTables)
            db.run(statement);
    }
    // Adds one settled sale of type 'VND' with Sequencia equal to Ordem and employee 7 as the
    // settling user. settled is spliced in between quotes, so it must be a date text the engine
    // reads, e.g. "2022-06-05 00:00:00.000". Ordem is the primary key, so repeating an ordem
    // throws.
    static void addSale(EmbeddedFolder &db, int ordem, const QString &settled)
    {
        db.run(u"Insert Into M7_Real..Movimento (Ordem, Sequencia, Tipo_Operacao, Ordem_Filial, Desefetivado_Financeiro,"
               " Desefetivado_Estoque, Efetivado_Financeiro, Data_Efetivado_Financeiro,"
               " Ordem_Funcionario_Efetivacao_Financeiro, Ordem_Financeiro, Ordem_Vendedor1, Ordem_Cli_For)"
               " Values (%1, %1, 'VND', 1, 0, 0, 1, '%2', 7, 1, 1, 1)"_s.arg(ordem).arg(settled));
    }
    // Adds a Guia 1 queue entry. Ordem is an identity, so entries number 1, 2, 3… in call order,
    // and the expected Ordem lists in the tests depend on that order. impresso is spliced in
    // without quotes, so callers pass "null" or an already quoted literal such as "'2022-06-05
    // 10:01:00.000'".
    static void addEntry(EmbeddedFolder &db, const QString &tipo, int registro, const QString &gerada,
                         const QString &impresso = u"null"_s, int prioridade = 0)
    {
        // Each arg call fills the lowest remaining placeholder. tipo takes %1 and registro takes
        // %2, the two-argument call fills %3 and %4 in a single pass, and prioridade takes %5.
        db.run(u"Insert Into VX_Principal..VX_Bandeli_Registros (Guia, Ordem_Filial, Template_Tipo, Ordem_Registro,"
               " Gerada, Impresso, Prioridade) Values (1, 1, '%1', %2, '%3', %4, %5)"_s.arg(tipo)
                   .arg(registro)
                   .arg(gerada, impresso)
                   .arg(prioridade));
    }
};

// ---- opening -----------------------------------------------------------------

void TestSqliteEngine::openFailsClearly_data()
{
    // An empty name leaves the folder without any file.
    QTest::addColumn<QString>("mainFile"); // created in the folder; empty for none
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("textHolds");

    // The folder path points below the temporary directory and is never created.
    QTest::newRow("folder missing") << QString() << false << u"não existe"_s;
    // Only the other database's file exists, so the missing main database must be named in the
    // error.
    QTest::newRow("main database missing") << u"M7_Real.db"_s << true << u"VX_Principal"_s;
    // A file of 4096 'x' bytes has no SQLite header, so the library's "not a database" text is
    // expected to reach the message.
    QTest::newRow("main file is no database") << u"VX_Principal.db"_s << true << u"not a database"_s;
}

void TestSqliteEngine::openFailsClearly()
{
    QFETCH(QString, mainFile);
    QFETCH(bool, folderExists);
    QFETCH(QString, textHolds);

    QTemporaryDir dir;
    // For the missing-folder row, a name inside the temporary directory that nothing creates.
    const QString folder = folderExists ? dir.path() : dir.filePath(u"nowhere"_s);
    if (!mainFile.isEmpty()) {
        QFile file(dir.filePath(mainFile));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only the main-database row gets content; M7_Real.db is left as an empty file.
        if (mainFile == u"VX_Principal.db")
            file.write(QByteArray(4096, 'x'));
    }
    ConnectionSettings settings;
    // The embedded prefix followed by a folder path is what points the settings at the files in
    // that folder.
    settings.server = ConnectionSettings::embeddedPrefix + folder;
    SqliteEngine engine;
    try {
        engine.open(settings);
        // Reached only if open returns without throwing.
        QFAIL("open succeeded");
    } catch (const DbError &error) {
        QCOMPARE(error.kind(), DbError::Kind::Connect);
        QVERIFY2(error.message().contains(textHolds), qPrintable(error.message()));
    }
    // A failed open must leave no half-open handle behind.
    QVERIFY(!engine.isOpen());
    // Opening never creates the main database.
    QCOMPARE(QFile::exists(QDir(folder).filePath(u"VX_Principal.db"_s)), mainFile == u"VX_Principal.db");
}

// Through Conexao, the same missing folder must still give a Connect error whose text holds the
// full folder path.
void TestSqliteEngine::conexaoOnMissingFolderFails()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"Banco"_s);
    Conexao conexao;
    conexao.setServer(ConnectionSettings::embeddedPrefix + folder);
    try {
        conexao.open();
        QFAIL("open succeeded");
    } catch (const DbError &error) {
        QCOMPARE(error.kind(), DbError::Kind::Connect);
        QVERIFY2(error.message().contains(folder), qPrintable(error.message()));
    }
    // The connection flag must stay false after the failed open.
    QVERIFY(!conexao.isConnected());
}

// A query is refused before open and after close, and works in between.
void TestSqliteEngine::conexaoQueryWhenClosedFails()
{
    EmbeddedFolder db;
    Conexao conexao;
    conexao.setServer(db.settings().server);
    // Before the first open, any DbError is accepted.
    QVERIFY_THROWS_EXCEPTION(DbError, conexao.query(u"Select 1 X"_s));
    conexao.open();
    QCOMPARE(conexao.query(u"Select 1 X"_s).value(0, u"X"_s).toLongLong(), 1);
    conexao.close();
    try {
        // The result is discarded; only whether the call throws matters.
        static_cast<void>(conexao.query(u"Select 1 X"_s));
        QFAIL("query on a closed connection succeeded");
    } catch (const DbError &error) {
        // After an explicit close, the kind must be NotConnected rather than some other failure.
        QCOMPARE(error.kind(), DbError::Kind::NotConnected);
    }
}

// Every row must return exactly one cell. The printer template puts each prefix spelling in front
// of the table name, covering database-name case, brackets, three-part names and dbo. alone.
void TestSqliteEngine::databaseNamesInEverySpelling_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");

    const QString printer = u" Select Impressora From %1VX_Bandeli_Impressoras  Where Guia = 1 "_s;
    QTest::newRow("VX_Principal..") << printer.arg(u"VX_Principal.."_s) << u"Caixa"_s;
    QTest::newRow("VX_PRINCIPAL..") << printer.arg(u"VX_PRINCIPAL.."_s) << u"Caixa"_s;
    QTest::newRow("vx_principal..") << printer.arg(u"vx_principal.."_s) << u"Caixa"_s;
    QTest::newRow("brackets") << u"Select Impressora From [VX_Principal]..[VX_Bandeli_Impressoras]"_s << u"Caixa"_s;
    QTest::newRow("db.dbo.table") << printer.arg(u"VX_Principal.dbo."_s) << u"Caixa"_s;
    // dbo. with no database resolves to the current database, VX_Principal, where the printer row
    // lives.
    QTest::newRow("current database") << printer.arg(u"dbo."_s) << u"Caixa"_s;
    QTest::newRow("M7_Real..") << u"Select Numero From M7_Real..Movimento_Ordem_Servico"_s << u"44"_s;
    QTest::newRow("M7_REAL..") << u"Select Numero From M7_REAL..Movimento_Ordem_Servico"_s << u"44"_s;
    // 'CAIXA' matches the stored 'Caixa', so text equality ignores letter case.
    QTest::newRow("text compares without case")
        << u"Select Guia From VX_Principal..VX_Bandeli_Impressoras Where Impressora = 'CAIXA'"_s << u"1"_s;
}

// The first cell is compared through ResultSet::toText, so an integer cell and a text cell compare
// the same way, e.g. Numero 44 gives "44".
void TestSqliteEngine::databaseNamesInEverySpelling()
{
    QFETCH(QString, statement);
    QFETCH(QString, expected);

    EmbeddedFolder db;
    createQueueTables(db);
    db.run(u"Insert Into VX_Principal..VX_Bandeli_Impressoras (Guia, Impressora) Values (1, 'Caixa');"
           " Insert Into M7_Real..Movimento_Ordem_Servico (Ordem_Movimento, Numero) Values (1, 44)"_s);
    const ResultSet rows = db.run(statement);
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(ResultSet::toText(rows.rows().at(0).at(0)), expected);
}

// ---- the queues' statements ----------------------------------------------------

void TestSqliteEngine::dayTestMatchesExactlyThatDay()
{
    // Sales 1 and 4 sit one millisecond before and exactly at the edges of 5 June. Sales 2 and 3
    // are the first and last instants of that day. Sale 5 falls on the day but already has a queue
    // entry. Only 3 and 2 may come back, in that order.
    EmbeddedFolder db;
    createQueueTables(db);
    addSale(db, 1, u"2022-06-04 23:59:59.999"_s);
    addSale(db, 2, u"2022-06-05 00:00:00.000"_s);
    addSale(db, 3, u"2022-06-05 23:59:59.999"_s);
    addSale(db, 4, u"2022-06-06 00:00:00.000"_s);
    addSale(db, 5, u"2022-06-05 12:00:00.000"_s); // already queued
    addEntry(db, u"1_1"_s, 5, u"2022-06-05 12:00:01.000"_s);

    const ResultSet rows = db.run(Guia1::buscarPedidosStatement(QDate(2022, 6, 5)));
    QCOMPARE(column(rows, u"Ordem_Registro"_s), (QList<qlonglong>{3, 2}));
    // Data comes back as day/month/year text, not as a date value.
    QCOMPARE(rows.value(0, u"Data"_s), QVariant(u"05/06/2022"_s));
    // The user is the settling employee, 7, written by addSale.
    QCOMPARE(rows.value(0, u"Ordem_Usuario"_s).toLongLong(), 7);
}

// The comments give each entry's identity and why it counts. Entry 3 is dropped because it is
// printed, entry 4 because it is on the next day, and entry 5 because template 9_9 has no row in
// VX_Bandeli_Template.
void TestSqliteEngine::pendingListOfTheDay()
{
    EmbeddedFolder db;
    createQueueTables(db);
    addSale(db, 100, u"2022-06-05 08:00:00.000"_s);
    db.run(u"Insert Into M7_Real..Movimento_Ordem_Servico (Ordem_Movimento, Numero) Values (200, 777)"_s);
    addEntry(db, u"1_1"_s, 100, u"2022-06-05 08:00:00.000"_s);                            // 1
    addEntry(db, u"2_1"_s, 200, u"2022-06-05 09:00:00.000"_s);                            // 2
    addEntry(db, u"1_1"_s, 101, u"2022-06-05 10:00:00.000"_s, u"'2022-06-05 10:01:00.000'"_s); // 3 printed
    addEntry(db, u"1_1"_s, 102, u"2022-06-06 00:00:00.000"_s);                            // 4 next day
    addEntry(db, u"9_9"_s, 103, u"2022-06-05 11:00:00.000"_s);                            // 5 no template
    addEntry(db, u"1_2"_s, 104, u"2022-06-05 07:00:00.000"_s, u"null"_s, -1);             // 6 first by priority

    const ResultSet rows = db.run(Guia1::pendentesStatement(QDate(2022, 6, 5)));
    // Entry 6 comes first on its priority of -1, then 2 before 1.
    QCOMPARE(column(rows, u"Ordem"_s), (QList<qlonglong>{6, 2, 1}));
    // The 2_1 entry shows Numero 777 from Movimento_Ordem_Servico for its registro 200, while the
    // 1_x entries show their own Ordem_Registro.
    QCOMPARE(column(rows, u"Registro"_s), (QList<qlonglong>{104, 777, 100}));
    QCOMPARE(column(rows, u"ID_Template"_s), (QList<qlonglong>{20, 30, 10}));
    // Gerada comes back as a QDateTime equal to the inserted text.
    QCOMPARE(rows.value(1, u"Gerada"_s), QVariant(at(u"2022-06-05 09:00:00.000"_s)));
}

void TestSqliteEngine::rangeTakesTheLastDayWhole()
{
    EmbeddedFolder db;
    createQueueTables(db);
    const QString printed = u"'2022-06-07 10:00:00.000'"_s;
    // Every entry but 5 is printed, so only Gerada decides. Entry 1 is one millisecond before the
    // range and entry 4 sits exactly at its exclusive upper bound.
    addEntry(db, u"1_1"_s, 1, u"2022-05-31 23:59:59.999"_s, printed);
    addEntry(db, u"1_1"_s, 2, u"2022-06-01 00:00:00.000"_s, printed);
    addEntry(db, u"1_1"_s, 3, u"2022-06-05 23:59:59.999"_s, printed);
    addEntry(db, u"1_1"_s, 4, u"2022-06-06 00:00:00.000"_s, printed);
    addEntry(db, u"1_1"_s, 5, u"2022-06-03 12:00:00.000"_s); // not printed

    // A range from 1 June to 5 June: the upper bound is the start of 6 June.
    const ResultSet rows = db.run(Guia1::impressosStatement(QDate(2022, 6, 1), QDate(2022, 6, 5)));
    // Only 3 and 2 fall inside the range, expected in that order; the unprinted entry 5 is left
    // out.
    QCOMPARE(column(rows, u"Ordem"_s), (QList<qlonglong>{3, 2}));
}

void TestSqliteEngine::geradaDefaultsToLocalInsertionTime()
{
    // The engine's "now" is the program's clock: a default, GetDate() and
    // Current_Timestamp all read it.
    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 58, 250)));
    // Installed before the folder and the first insert exist, so the Gerada default already reads
    // this clock.
    Clock::install(&clock);
    // The guard uninstalls the clock on every exit, including the early return of a failed
    // QCOMPARE. Later tests then see real time again, which outputInsertedReturnsNewKey compares
    // against.
    const auto restore = qScopeGuard([] { Clock::install(nullptr); });
    EmbeddedFolder db;
    createQueueTables(db);
    // Ordem_Usuario 7, registro 42, quantity 1. The Gerada default takes the clock's 2026-03-14
    // 23:59:58.250.
    db.run(insertGuia1 + u"7,42,1,"_s + quoted(u"1.1.0.0"_s) + u"); "_s);

    const ResultSet entry = db.run(u"Select Gerada, Impresso, Versao, Ordem_Usuario From VX_Principal..VX_Bandeli_Registros"_s);
    QCOMPARE(entry.rowCount(), 1);
    const QVariant gerada = entry.value(0, u"Gerada"_s);
    // The stored datetime is turned back into a QDateTime, not left as text.
    QCOMPARE(gerada.typeId(), QMetaType::QDateTime);
    QCOMPARE(gerada.toDateTime(), clock.now());
    QVERIFY(entry.isNull(0, u"Impresso"_s));
    QCOMPARE(entry.text(0, u"Versao"_s), u"1.1.0.0"_s);

    // The new entry is pending on the clock's day, and the next one, after
    // midnight, on the next day.
    const auto pending = [&](const QDate &day) {
        // Counts the rows the pending-list statement returns for the given day.
        return db.run(Guia1::pendentesStatement(day)).rowCount();
    };
    QCOMPARE(pending(clock.today()), 1);
    // Moves the clock on from 23:59:58.250 so that the next entry is stamped after midnight.
    clock.advance(2000);
    db.run(insertGuia1 + u"7,43,1,"_s + quoted(u"1.1.0.0"_s) + u"); "_s);
    // Registro 43 must be the only pending row on 15 March, so the first entry's Gerada stayed on
    // 14 March.
    QCOMPARE(pending(QDate(2026, 3, 15)), 1);

    // GetDate, Current_Timestamp and SysDateTime each come back as stored text. Parsed through
    // SqliteDateTime::fromStorage, each must equal the advanced clock.
    const ResultSet now = db.run(u"Select GetDate() Agora, Current_Timestamp Marca, SysDateTime() Sistema"_s);
    for (const QString &column : {u"Agora"_s, u"Marca"_s, u"Sistema"_s})
        QCOMPARE(SqliteDateTime::fromStorage(now.text(0, column)), clock.now());
}

void TestSqliteEngine::failedCommitLeavesNoTransactionOpen()
{
    // The count of 1 is handed to each FailingCommitEngine the factory builds. Each of those
    // engines wraps a real SqliteEngine.
    EmbeddedFolder db;
    db.run(u"Create Table Contas (Numero int)"_s);
    int failures = 1;
    // The factory is captured by reference and replaces the engine Conexao opens for every
    // ConnectionSettings.
    Conexao::setEngineFactory([&failures](const ConnectionSettings &) -> std::unique_ptr<SqlEngine> {
        return std::make_unique<FailingCommitEngine>(std::make_unique<SqliteEngine>(), failures);
    });
    // Clears the factory on every exit so later Conexao objects open their usual engine.
    const auto restore = qScopeGuard([] { Conexao::setEngineFactory(nullptr); });
    Conexao conexao;
    // settings() returns a reference, so assigning to it points this connection at the folder.
    conexao.settings() = db.settings();
    conexao.open();

    conexao.startTransaction();
    conexao.execute(u"Insert Into Contas Values (1)"_s);
    try {
        conexao.commit();
        QFAIL("the failed commit went unreported");
    } catch (const DbError &error) {
        // The commit error's text is expected verbatim.
        QCOMPARE(error.message(), u"database is locked"_s);
    }
    // After a failed commit, Conexao must not still report an open transaction; otherwise the next
    // execute would join a dead transaction.
    QVERIFY(!conexao.inTransaction());

    // The failed transaction's write is gone, and a later write takes
    // effect for every other connection at once.
    conexao.execute(u"Insert Into Contas Values (2)"_s);
    // Only 2 is present: the 1 from the failed transaction is gone. The folder's own engine, a
    // separate connection, sees 2 without any explicit commit.
    QCOMPARE(column(db.run(u"Select Numero From Contas"_s), u"Numero"_s), QList<qlonglong>{2});
    // A transaction after it commits as usual.
    conexao.startTransaction();
    conexao.execute(u"Insert Into Contas Values (3)"_s);
    conexao.commit();
    // A normal commit afterwards adds 3 next to 2.
    QCOMPARE(column(db.run(u"Select Numero From Contas Order By Numero"_s), u"Numero"_s), (QList<qlonglong>{2, 3}));
}

void TestSqliteEngine::outputInsertedReturnsNewKey()
{
    EmbeddedFolder db;
    createQueueTables(db);
    const QString insert = insertGuia2 + u"3,%1,1,"_s + quoted(u"1.1.0.0"_s) + u",Getdate()); "_s;
    // The first insert of the folder gets identity 1.
    const ResultSet first = db.run(insert.arg(500));
    // The result holds only the output column, even though the statement is an insert.
    QCOMPARE(first.columns(), QStringList{u"Ordem"_s});
    QCOMPARE(first.rowCount(), 1);
    QCOMPARE(first.text(0, u"Ordem"_s), u"1"_s);
    // The affected-row count survives alongside the output rows.
    QCOMPARE(first.rowsAffected(), 1);
    // The identity counts up by one per insert, as identity(1,1) declares: 1, then 2.
    QCOMPARE(db.run(insert.arg(501)).text(0, u"Ordem"_s), u"2"_s);

    const ResultSet stored = db.run(u"Select Ordem_Registro, Gerada From VX_Principal..VX_Bandeli_Registros Where Ordem = 2"_s);
    QCOMPARE(stored.value(0, u"Ordem_Registro"_s).toLongLong(), 501);
    // No clock is installed here, so Getdate() must be within a minute of the wall clock.
    QVERIFY(qAbs(stored.value(0, u"Gerada"_s).toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
}

void TestSqliteEngine::twoStatementUpdateTakesEffectWhole()
{
    EmbeddedFolder db;
    createQueueTables(db);
    addEntry(db, u"1_2"_s, 1, u"2022-06-05 08:00:00.000"_s);
    addEntry(db, u"1_2"_s, 2, u"2022-06-05 09:00:00.000"_s);
    db.run(u"Insert Into VX_Principal..VX_Bandeli_Registros_Produtos  (Ordem_Bandeli,Ordem_Movimento_Prod_Serv,Ordem_Operador)  Values (1,11,5);"
           "Insert Into VX_Principal..VX_Bandeli_Registros_Produtos  (Ordem_Bandeli,Ordem_Movimento_Prod_Serv,Ordem_Operador)  Values (1,12,5);"
           "Insert Into VX_Principal..VX_Bandeli_Registros_Produtos  (Ordem_Bandeli,Ordem_Movimento_Prod_Serv,Ordem_Operador)  Values (2,21,5)"_s);

    // The batch starts with Set DateFormat dmy, then marks entry 1 and then that entry's product
    // lines.
    const ResultSet marked = db.run(
        u" Set DateFormat dmy;  Update VX_Principal..VX_Bandeli_Registros  Set Impresso = GetDate()  Where Ordem = 1;"
        " Update VX_Principal..VX_Bandeli_Registros_Produtos  Set Impresso = GetDate()  Where Ordem_Bandeli = 1"_s);
    // The counts of the updates add up across the batch: 1 entry + 2 lines = 3.
    QCOMPARE(marked.rowsAffected(), 3);
    // No statement returns rows, so the result has no columns.
    QVERIFY(marked.columns().isEmpty());

    const ResultSet entries = db.run(u"Select Ordem From VX_Principal..VX_Bandeli_Registros Where Impresso is not null"_s);
    QCOMPARE(column(entries, u"Ordem"_s), QList<qlonglong>{1});
    const ResultSet lines = db.run(
        u"Select Ordem_Movimento_Prod_Serv From VX_Principal..VX_Bandeli_Registros_Produtos Where Impresso is not null"
        " Order by 1"_s);
    QCOMPARE(column(lines, u"Ordem_Movimento_Prod_Serv"_s), (QList<qlonglong>{11, 12}));
}

void TestSqliteEngine::errorInSecondStatementIsThrown()
{
    EmbeddedFolder db;
    createQueueTables(db);
    addEntry(db, u"1_1"_s, 1, u"2022-06-05 08:00:00.000"_s);
    // The first update is valid; the second names a table that does not exist.
    try {
        db.run(u" Update VX_Principal..VX_Bandeli_Registros  Set Impresso = GetDate()  Where Ordem = 1;"
               " Update VX_Principal..Nao_Existe Set Impresso = GetDate() Where Ordem = 1"_s);
        QFAIL("the batch succeeded");
    } catch (const DbError &error) {
        // The failure is a Statement error that names the missing table.
        QCOMPARE(error.kind(), DbError::Kind::Statement);
        QVERIFY2(error.message().contains(u"Nao_Existe"_s), qPrintable(error.message()));
    }
    // The first statement has taken effect, as on the server.
    QCOMPARE(db.run(u"Select Impresso From VX_Principal..VX_Bandeli_Registros"_s).value(0, u"Impresso"_s).typeId(),
             QMetaType::QDateTime);
}

void TestSqliteEngine::topOneTakesOldestChange()
{
    EmbeddedFolder db;
    createQueueTables(db);
    // Every order is a 'VPC' operation created at 08:00 by operator 9; %2 sets its Data_Alteracao.
    const QString order = u"Insert Into M7_Real..Movimento (Ordem, Sequencia, Tipo_Operacao, Ordem_Filial,"
                          " Desefetivado_Financeiro, Desefetivado_Estoque, Ordem_Vendedor1, Ordem_Cli_For, Ordem_Operador,"
                          " Data_Criacao, Data_Alteracao) Values (%1, %1, 'VPC', 1, 0, 0, 1, 1, 9, '2022-06-05 08:00:00.000', '%2')"_s;
    // Order 1 is queued at 10:30, after its last change at 10:00, so it is skipped.
    db.run(order.arg(1).arg(u"2022-06-05 10:00:00.000"_s)); // queued after its last change: skipped
    addEntry(db, u"1_2"_s, 1, u"2022-06-05 10:30:00.000"_s);
    // Order 2 was queued at 10:45 but changed at 11:00, so it comes back.
    db.run(order.arg(2).arg(u"2022-06-05 11:00:00.000"_s)); // changed after it was queued
    addEntry(db, u"1_2"_s, 2, u"2022-06-05 10:45:00.000"_s);
    db.run(order.arg(3).arg(u"2022-06-05 12:00:00.000"_s)); // new
    // The operation literal is swapped after the placeholders are filled, so order 4 is an 'ORC'
    // and is left out.
    db.run(order.arg(4).arg(u"2022-06-05 09:00:00.000"_s).replace(u"'VPC'"_s, u"'ORC'"_s)); // other operation

    // Of orders 2 (changed 11:00) and 3 (changed 12:00), the single row must be 2, the older
    // change.
    const ResultSet rows = db.run(Guia2::buscarPedidoStatement(u"1_2"_s, QDate(2022, 6, 5)));
    QCOMPARE(rows.rowCount(), 1);
    QCOMPARE(rows.value(0, u"Ordem_Registro"_s).toLongLong(), 2);
    // Ordem_Bandeli is the identity of the queue entry already holding order 2, which is entry 2.
    QCOMPARE(rows.value(0, u"Ordem_Bandeli"_s).toLongLong(), 2);
    QCOMPARE(rows.text(0, u"Data"_s), u"05/06/2022"_s);
}

// ---- catalogue look-ups -------------------------------------------------------

void TestSqliteEngine::existeBase_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");
    // M7_Real exists in any letter case, as does the current database VX_Principal; M7_Teste does
    // not.
    QTest::newRow("ERP database") << u"M7_Real"_s << u"S"_s;
    QTest::newRow("other letter case") << u"m7_real"_s << u"S"_s;
    QTest::newRow("current database") << u"VX_Principal"_s << u"S"_s;
    QTest::newRow("missing") << u"M7_Teste"_s << u"N"_s;
}

void TestSqliteEngine::existeBase()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);
    EmbeddedFolder db;
    QString statement;
    for (const QString &part : existeBaseParts)
        statement += part;
    // The name goes in at the offset equal to the first piece's length, right before its closing
    // quote.
    statement.insert(existeBaseParts[0].size(), base);
    const ResultSet rows = db.run(statement);
    QCOMPARE(rows.rowCount(), 1);
    // One row whose RESULTAO is 'S' or 'N'.
    QCOMPARE(rows.text(0, u"RESULTAO"_s), expected);
}

void TestSqliteEngine::sysobjectsFindsUserTablesOnly_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<int>("rows");

    // The unqualified form looks in the current database; the verify form names VX_Principal
    // explicitly.
    const QString createTable = u"SELECT * FROM SYSOBJECTS  WHERE XTYPE = 'U' AND NAME = '%1'"_s;
    const QString verify = u"SELECT * FROM VX_Principal..SYSOBJECTS  WHERE XTYPE = 'U' AND NAME = '%1'"_s;
    const QString table = u"Create Table rb_field (table_name varchar(60))"_s;
    // Each row runs its setup in a fresh folder before the look-up.
    QTest::newRow("table") << table << createTable.arg(u"rb_field"_s) << 1;
    // The name in capitals still finds the table, so catalogue names compare without case.
    QTest::newRow("table, name in capitals") << table << createTable.arg(u"RB_FIELD"_s) << 1;
    QTest::newRow("table, database named") << table << verify.arg(u"rb_field"_s) << 1;
    // A view of that name does not match XTYPE 'U'.
    QTest::newRow("view of that name") << u"Create View rb_field As Select 1 As table_name"_s
                                       << verify.arg(u"rb_field"_s) << 0;
    QTest::newRow("no such object") << table << createTable.arg(u"rb_item"_s) << 0;
    // A table created in M7_Real is not listed in the current database's SYSOBJECTS.
    QTest::newRow("table of the other database") << u"Create Table M7_Real..rb_field (x int)"_s
                                                 << createTable.arg(u"rb_field"_s) << 0;
}

void TestSqliteEngine::sysobjectsFindsUserTablesOnly()
{
    QFETCH(QString, setup);
    QFETCH(QString, lookup);
    QFETCH(int, rows);
    EmbeddedFolder db;
    db.run(setup);
    QCOMPARE(db.run(lookup).rowCount(), rows);
}

void TestSqliteEngine::syscolumnsFindsColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("rows");
    QTest::newRow("present") << u"VX_Atualizacoes_Tabelas"_s << u"Tabela"_s << 1;
    QTest::newRow("other letter case") << u"vx_atualizacoes_tabelas"_s << u"TABELA"_s << 1;
    QTest::newRow("missing") << u"VX_Atualizacoes_Tabelas"_s << u"Data_Hora"_s << 0;
    QTest::newRow("column of another table") << u"VX_Atualizacoes_Tabelas"_s << u"Outra"_s << 0;
}

void TestSqliteEngine::syscolumnsFindsColumn()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, rows);
    EmbeddedFolder db;
    // Three statements with no separators: the table, a column added to it by Alter, and an
    // unrelated table whose column is Outra.
    db.run(u"Create Table VX_Atualizacoes_Tabelas(Ordem int identity(1,1) not null)"
           " Alter Table VX_Atualizacoes_Tabelas add Tabela Varchar(50)"
           " Create Table Outros(Outra int)"_s);
    // The look-up is built as lines joined by '\n'. It uses the table and column names as column
    // aliases and filters on both names.
    const QString lookup = QStringList{
        u"select tb.name as "_s + quoted(table) + u","_s,
        u" co.name as '"_s + column + u"' "_s,
        u"from syscolumns as co "_s,
        u"inner join "_s,
        u"sysobjects as tb on (tb.id=co.id) "_s,
        u"where tb.name = "_s + quoted(table),
        u" and co.name = "_s + quoted(column),
    }.join(u'\n');
    // Tabela exists on the table in any case. Data_Hora was never added, and Outra belongs to
    // Outros, so both give 0 rows.
    QCOMPARE(db.run(lookup).rowCount(), rows);
}

void TestSqliteEngine::stampTableUpkeep()
{
    EmbeddedFolder db;
    // The table is built the way schema upkeep does it: create first, then add each column with
    // Alter.
    db.run(u"Create Table VX_Atualizacoes_Tabelas(Ordem int identity(1,1) not null)"_s);
    db.run(u"Alter Table VX_Atualizacoes_Tabelas add Tabela Varchar(50)"_s);
    db.run(u"Alter Table VX_Atualizacoes_Tabelas add Data_Hora DateTime"_s);
    const QString stamp = u" SET DATEFORMAT dmy; Select Data_Hora From VX_Principal..VX_Atualizacoes_Tabelas "
                          " Where Tabela = 'rb_field'"_s;
    // No stamp exists yet, so the look-up is empty.
    QCOMPARE(db.run(stamp).rowCount(), 0);

    // The statements are separated by a line break after the ';', as the caller sends them.
    db.run(u" SET DATEFORMAT dmy; \nInsert Into VX_Principal..VX_Atualizacoes_Tabelas  (Data_Hora,Tabela) Values (Getdate(),'rb_field')"_s);
    // The second stamp is written under 'RB_FIELD'. The stamp look-up for 'rb_field' still finds
    // both rows.
    db.run(u" SET DATEFORMAT dmy; \nInsert Into VX_Principal..VX_Atualizacoes_Tabelas  (Data_Hora,Tabela) Values ('05/05/2022 12:07:00','RB_FIELD')"_s);
    ResultSet rows = db.run(stamp + u" Order by Ordem"_s);
    QCOMPARE(rows.rowCount(), 2);
    // The first stamp came from GetDate, so it is within a minute of now.
    QVERIFY(qAbs(rows.value(0, u"Data_Hora"_s).toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
    // The dmy text is read as a date, 5 May 2022 at 12:07.
    QCOMPARE(rows.value(1, u"Data_Hora"_s), QVariant(QDateTime(QDate(2022, 5, 5), QTime(12, 7))));
    // The name without a prefix reaches the same two rows.
    QCOMPARE(db.run(u"Select Ordem From VX_Atualizacoes_Tabelas Order by Ordem"_s).rowCount(), 2);

    // The filter matches both rows, whatever their case. The date-only text becomes midnight on 1
    // January 2020.
    db.run(u" SET DATEFORMAT dmy; \nUpdate VX_Principal..VX_Atualizacoes_Tabelas  Set Data_Hora = '01/01/2020' Where Tabela = 'rb_field'"_s);
    rows = db.run(stamp);
    QCOMPARE(rows.value(0, u"Data_Hora"_s), QVariant(QDateTime(QDate(2020, 1, 1), QTime(0, 0))));
    // Both stamps now hold that same value.
    QCOMPARE(rows.value(1, u"Data_Hora"_s), rows.value(0, u"Data_Hora"_s));
}

void TestSqliteEngine::guardedCreationRunsTwice()
{
    EmbeddedFolder db;
    // The OBJECT_ID check skips CREATE TABLE once the table exists.
    const QString table = u"IF OBJECT_ID('VX_Bandeli_Template', 'U') IS NULL\nCREATE TABLE VX_Bandeli_Template ("
                          " Template_Tipo varchar(10) not null, ID_Template int null );"_s;
    // The sys.indexes check skips CREATE INDEX once an index of that name exists on the table.
    const QString index = u"IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'Template_idx'"
                          " AND object_id = OBJECT_ID('VX_Bandeli_Template'))\n"
                          "CREATE INDEX Template_idx ON VX_Bandeli_Template (Template_Tipo);"_s;
    // Running both statements twice must neither throw nor duplicate anything.
    for (int run = 0; run < 2; ++run) {
        db.run(table);
        db.run(index);
    }
    db.run(u"Insert Into VX_Bandeli_Template Values ('1_1', 1)"_s);
    QCOMPARE(db.run(u"Select * From VX_Principal..VX_Bandeli_Template"_s).rowCount(), 1);
    // The name in capitals still finds the single index, through both sysindexes and sys.indexes.
    QCOMPARE(db.run(u"SELECT * FROM sysindexes WHERE name = 'TEMPLATE_IDX'"_s).rowCount(), 1);
    QCOMPARE(db.run(u"SELECT * FROM sys.indexes WHERE name = 'TEMPLATE_IDX'"
                    " AND object_id = OBJECT_ID('VX_Bandeli_Template')"_s).rowCount(), 1);
    // OBJECT_ID of a table that does not exist matches no index.
    QCOMPARE(db.run(u"SELECT * FROM sys.indexes WHERE name = 'TEMPLATE_IDX' AND object_id = OBJECT_ID('Notas')"_s)
                 .rowCount(), 0);
    // A view does not count as a user table.
    QCOMPARE(db.run(u"Select OBJECT_ID('VX_Principal..VX_Bandeli_Template', 'V') X"_s).isNull(0, u"X"_s), true);
}

void TestSqliteEngine::identityAddedLater()
{
    EmbeddedFolder db;
    // Two rows exist before the identity column is added.
    db.run(u"Create Table Notas (Texto varchar(10)); Insert Into Notas Values ('a'); Insert Into Notas Values ('b')"_s);
    // The Alter goes through the VX_Principal.. prefix while the other statements use the bare
    // name.
    db.run(u"Alter Table VX_Principal..Notas add Numero int identity(1,1)"_s);
    db.run(u"Insert Into Notas (Texto) Values ('c')"_s);
    // The existing rows get 1 and 2 in insertion order, and the next insert continues at 3.
    QCOMPARE(column(db.run(u"Select Numero From Notas Order by Texto"_s), u"Numero"_s), (QList<qlonglong>{1, 2, 3}));
}

void TestSqliteEngine::repositoryScriptNumbersIdentities()
{
    EmbeddedFolder db;
    db.run(repositoryScript);
    // The script must create all eight indexes whose names end in idx.
    QCOMPARE(db.run(u"Select name From sqlite_master Where type = 'index' and name like '%idx'"_s).rowCount(), 8);

    // 'Relatorios' gets folder_id 1 and 'Guias' 2, so ordering by name gives 2 then 1.
    db.run(u"Insert Into rb_folder (folder_name, parent_id) Values ('Relatorios', -1);"
           " Insert Into rb_folder (folder_name, parent_id) Values ('Guias', 1)"_s);
    QCOMPARE(column(db.run(u"Select folder_id From rb_folder Order by folder_name"_s), u"folder_id"_s),
             (QList<qlonglong>{2, 1}));

    // Under dmy, '05/06/2022 10:00' is read as 5 June. X'000102' is a three-byte blob literal.
    const QString item = u"Set DateFormat dmy; Insert Into rb_item (folder_id, item_name, item_size, item_type, modified,"
                         " template) output Inserted.item_id Values (1, '%1', 3, 1, '05/06/2022 10:00', X'000102')"_s;
    // The second item gets 2, from the identity that is not the primary key.
    QCOMPARE(db.run(item.arg(u"Guia 1"_s)).text(0, u"item_id"_s), u"1"_s);
    QCOMPARE(db.run(item.arg(u"Guia 2"_s)).text(0, u"item_id"_s), u"2"_s);
    // The bracketed column name is selected with its brackets and read back without them.
    const ResultSet stored = db.run(u"Select template, modified, [deleted] From VX_Principal..rb_item  Where item_id = 2"_s);
    // The blob must come back byte for byte, zero bytes included.
    QCOMPARE(stored.bytes(0, u"template"_s), QByteArray("\x00\x01\x02", 3));
    QCOMPARE(stored.value(0, u"modified"_s), QVariant(QDateTime(QDate(2022, 6, 5), QTime(10, 0))));
    QVERIFY(stored.isNull(0, u"deleted"_s));

    // A later column comes in as the schema upkeep adds it.
    db.run(u"Alter Table rb_item add Observacao varchar(100)"_s);
    QCOMPARE(db.run(u"Select Observacao From rb_item"_s).rowCount(), 2);
}

void TestSqliteEngine::repositoryKeysHold_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<bool>("accepted");
    // Every row reuses folder 1, type 1 and the same modified time, so only item_name decides the
    // key.
    const QString item = u"Insert Into rb_item (folder_id, item_name, item_type, modified) Values (1, %1, 1, '2022-06-05 10:00:00.000')"_s;
    QTest::newRow("new item") << item.arg(u"'Outro'"_s) << true;
    // A second 'Guia 1' repeats the primary key.
    QTest::newRow("same key") << item.arg(u"'Guia 1'"_s) << false;
    // 'GUIA 1' is refused too, so key text compares without case.
    QTest::newRow("same key, other letter case") << item.arg(u"'GUIA 1'"_s) << false;
    // A null in a primary key column is refused.
    QTest::newRow("key column null") << item.arg(u"null"_s) << false;
    // Alias 'A' on table 't' is already taken, breaking the unique alias index.
    QTest::newRow("field alias taken")
        << u"Insert Into rb_field (table_name, field_name, field_alias) Values ('t', 'b', 'A')"_s << false;
    // table_alias is NOT NULL and left out.
    QTest::newRow("table alias missing") << u"Insert Into rb_table (table_name) Values ('t')"_s << false;
}

void TestSqliteEngine::repositoryKeysHold()
{
    QFETCH(QString, insert);
    QFETCH(bool, accepted);
    EmbeddedFolder db;
    db.run(repositoryScript);
    // The baseline rows the data rows collide with: item 'Guia 1' and field alias 'A' on table
    // 't'.
    db.run(u"Insert Into rb_item (folder_id, item_name, item_type, modified) Values (1, 'Guia 1', 1, '2022-06-05 10:00:00.000');"
           " Insert Into rb_field (table_name, field_name, field_alias) Values ('t', 'a', 'A')"_s);
    bool ran = true;
    try {
        db.run(insert);
    } catch (const DbError &) {
        ran = false;
    }
    QCOMPARE(ran, accepted);
}

// ---- helpers' statements ------------------------------------------------------

void TestSqliteEngine::formatAsOnPtBrConnection_data()
{
    QTest::addColumn<QString>("preco");
    QTest::addColumn<QVariant>("expected");
    // The pattern gives two to four decimals in pt-BR form, with '.' grouping thousands and ',' as
    // the decimal mark.
    QTest::newRow("thousands") << u"1234.5"_s << QVariant(u"1.234,50"_s);
    // The integer part is all '#', so a zero before the comma is not written.
    QTest::newRow("no digit before the comma") << u"0.5"_s << QVariant(u",50"_s);
    QTest::newRow("zero") << u"0"_s << QVariant(u",00"_s);
    QTest::newRow("four decimals") << u"1234.5678"_s << QVariant(u"1.234,5678"_s);
    QTest::newRow("rounds to four decimals") << u"1.23456"_s << QVariant(u"1,2346"_s);
    // Rounding to four decimals takes a half up, so 2.00005 gives 2,0001.
    QTest::newRow("half rounds up") << u"2.00005"_s << QVariant(u"2,0001"_s);
    // 9999.99999 rounds to 10000.0000; the optional zeros drop back to two, giving 10.000,00.
    QTest::newRow("carry into the integer") << u"9999.99999"_s << QVariant(u"10.000,00"_s);
    QTest::newRow("millions") << u"1234567.891"_s << QVariant(u"1.234.567,891"_s);
    QTest::newRow("integer") << u"12"_s << QVariant(u"12,00"_s);
    QTest::newRow("negative") << u"-1234.5"_s << QVariant(u"-1.234,50"_s);
    // A null price gives an invalid QVariant.
    QTest::newRow("null") << u"null"_s << QVariant();
}

void TestSqliteEngine::formatAsOnPtBrConnection()
{
    QFETCH(QString, preco);
    QFETCH(QVariant, expected);
    EmbeddedFolder db;
    createQueueTables(db);
    // preco is spliced in without quotes, so "null" becomes a SQL null.
    db.run(u"Insert Into M7_Real..Prod_Serv_Precos (Preco, Ordem_Tabela_Preco, Ordem_Prod_Serv) Values (%1, 2, 3)"_s.arg(preco));
    const ResultSet rows = db.run(u" Select Format(Preco,'#,###,###.00##') Preco  From M7_Real..Prod_Serv_Precos "
                                  " Where Ordem_Tabela_Preco = 2 and Ordem_Prod_Serv = 3"_s);
    QCOMPARE(rows.value(0, u"Preco"_s), expected);
}

void TestSqliteEngine::formatTakesACulture()
{
    EmbeddedFolder db;
    // Culture 'en-US' swaps the marks; with no culture the pt-BR marks apply even to '0.00'.
    const ResultSet rows = db.run(u"Select Format(1234.5, '#,##0.00', 'en-US') A, Format(0.5, '0.00') B,"
                                  " Format(3, '#,###,###.00##', 'xx-XX') C"_s);
    QCOMPARE(rows.value(0, u"A"_s), QVariant(u"1,234.50"_s));
    QCOMPARE(rows.value(0, u"B"_s), QVariant(u"0,50"_s));
    QVERIFY(!rows.value(0, u"C"_s).isValid()); // a culture it does not know gives NULL
}

void TestSqliteEngine::serverNameIsHostName()
{
    EmbeddedFolder db;
    // SERVERPROPERTY answers with this machine's host name.
    const ResultSet rows = db.run(u"SELECT SERVERPROPERTY('ComputerNamePhysicalNetBIOS') Servidor"_s);
    QCOMPARE(rows.text(0, u"Servidor"_s), QSysInfo::machineHostName());
}

void TestSqliteEngine::literalsPassUnchanged_data()
{
    // Each text holds something the engine reacts to outside quotes. Inside a quoted literal it
    // must come back unchanged.
    QTest::addColumn<QString>("text");
    QTest::newRow("function name") << u"Getdate()"_s;
    QTest::newRow("two dots") << u"VX_Principal..rb_item"_s;
    QTest::newRow("doubled quote") << u"d'Ávila"_s;
    QTest::newRow("brackets") << u"[deleted]"_s;
    QTest::newRow("clauses") << u"top 1 output Inserted.Ordem; Set DateFormat dmy"_s;
    QTest::newRow("day test") << u"Convert(Varchar,x,103) = '05/06/2022'"_s;
    QTest::newRow("comment marks") << u"-- /* not a comment"_s;
    // Only a date literal on its own is a date; this one is text.
    QTest::newRow("date among words") << u"em 05/06/2022"_s;
}

void TestSqliteEngine::literalsPassUnchanged()
{
    QFETCH(QString, text);
    EmbeddedFolder db;
    db.run(u"Create Table Textos (Texto varchar(100))"_s);
    // Set DateFormat dmy is on, so date handling is active while the text is inserted and then
    // searched for.
    db.run(u"Set DateFormat dmy; Insert Into VX_Principal..Textos (Texto) Values (%1)"_s.arg(quoted(text)));
    // The equality search on the same quoted text must find the row, and the value must equal the
    // original.
    QCOMPARE(db.run(u"Set DateFormat dmy; Select Texto From Textos Where Texto = %1"_s.arg(quoted(text)))
                 .value(0, u"Texto"_s),
             QVariant(text));
}

void TestSqliteEngine::valuesComeBackTyped()
{
    EmbeddedFolder db;
    db.run(u"Create Table Valores (Inteiro int, Real float, Binario image, Texto varchar(10), Nulo int,"
           " Data datetime, Dia date)"_s);
    // 0xFF00 is a hex binary literal; both date texts are read day-first under dmy.
    db.run(u"Set DateFormat dmy; Insert Into Valores Values (7, 2.5, 0xFF00, 'á', null, '05/06/2022 13:14:15.678', '05/06/2022')"_s);
    const ResultSet rows = db.run(u"Select *, Getdate() Agora, Convert(Varchar, Data, 103) Dia103 From Valores"_s);
    // The declared column types decide the Qt types: int becomes qlonglong, float becomes double,
    // image becomes QByteArray.
    QCOMPARE(rows.value(0, u"Inteiro"_s), QVariant(qlonglong(7)));
    QCOMPARE(rows.value(0, u"Real"_s), QVariant(2.5));
    QCOMPARE(rows.value(0, u"Binario"_s), QVariant(QByteArray("\xff\x00", 2)));
    QCOMPARE(rows.value(0, u"Texto"_s), QVariant(u"á"_s));
    // A null cell is an invalid QVariant.
    QVERIFY(!rows.value(0, u"Nulo"_s).isValid());
    QCOMPARE(rows.value(0, u"Data"_s), QVariant(QDateTime(QDate(2022, 6, 5), QTime(13, 14, 15, 678))));
    // A date column comes back as a QDateTime at midnight.
    QCOMPARE(rows.value(0, u"Dia"_s), QVariant(QDateTime(QDate(2022, 6, 5), QTime(0, 0))));
    // Expressions without a declared type keep the engine's type.
    QCOMPARE(rows.value(0, u"Agora"_s).typeId(), QMetaType::QString);
    // Style 103 gives day/month/year text.
    QCOMPARE(rows.value(0, u"Dia103"_s), QVariant(u"05/06/2022"_s));
}

void TestSqliteEngine::transactionsCommitAndRollBack()
{
    EmbeddedFolder db;
    db.run(u"Create Table Contas (Numero int)"_s);
    // The transaction calls go straight to the folder's engine, not through Conexao.
    db.engine().beginTransaction();
    db.run(u"Insert Into Contas Values (1)"_s);
    db.engine().rollback();
    db.engine().beginTransaction();
    db.run(u"Insert Into Contas Values (2)"_s);
    db.engine().commit();
    // The rolled-back 1 is gone and the committed 2 remains.
    QCOMPARE(column(db.run(u"Select Numero From Contas"_s), u"Numero"_s), QList<qlonglong>{2});
}

void TestSqliteEngine::anotherWriterAtTheSameTime()
{
    EmbeddedFolder db;
    db.run(u"Create Table Contas (Numero int)"_s);
    // A second engine on the same files, independent of the folder's own.
    SqliteEngine writer; // as another process would: its own connection to the files
    writer.open(db.settings());

    // A reader in the middle of a transaction does not hold the writer up.
    db.engine().beginTransaction();
    QCOMPARE(db.run(u"Select Numero From Contas"_s).rowCount(), 0);
    // The insert returns without waiting, although the folder's engine is inside a transaction.
    writer.run(u"Insert Into VX_Principal..Contas Values (1)"_s);
    // The open transaction still sees the state of its first read.
    QCOMPARE(db.run(u"Select Numero From Contas"_s).rowCount(), 0);
    db.engine().commit();
    // After the commit, the folder's engine sees the other writer's row.
    QCOMPARE(column(db.run(u"Select Numero From Contas"_s), u"Numero"_s), QList<qlonglong>{1});
}

// Runs the cases under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestSqliteEngine)
#include "tst_sqliteengine.moc"
