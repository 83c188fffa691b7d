/*
 * Builds the demo store in a temporary folder and checks it in two ways: from outside with the
 * sqlite3 tool, and through a Conexao opened on DemoStore::serverFor. The files must hold every
 * column the queues name. The seeded day must give exactly the expected documents to both queue
 * searches. Template and printer rows come from the seeder callback, files already in the folder
 * are never replaced, queue tables fill in defaults, and insertRow refuses names that carry SQL.
 * init gives each test a new folder and installs a fixed clock at 15:30 of the current date, and
 * every expected day is taken from that clock.
 */
#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "connection/SqlValues.h"
#include "util/AppError.h"
#include "util/Clock.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The two queues' searches, as the queues send them, less what only picks
// among the rows; the demo day must hold work for both and nothing more.
const QString settledSalesOfTheDay = QStringLiteral(
    " Set DateFormat dmy;  Select M.Ordem Ordem_Registro From M7_Real..Movimento M"
    " Inner Join M7_Real..Financeiro_Contas FC On M.Ordem_Financeiro = FC.Ordem"
    " Inner Join M7_Real..Funcionarios F On M.Ordem_Vendedor1 = F.Ordem"
    " Inner Join M7_Real..Cli_For C On M.Ordem_Cli_For = C.Ordem"
    " Left Join VX_Principal..VX_Bandeli_Registros BR On M.Ordem = BR.Ordem_Registro and BR.Template_Tipo = '1_1'"
    " where 1=1 and M.Tipo_Operacao in( 'VPC','VPC','VND' ) and M.Ordem_Filial = 1"
    " and Desefetivado_Financeiro = 0 and M.Desefetivado_Estoque = 0 and M.Efetivado_Financeiro = 1"
    " and Convert(Varchar,M.Data_Efetivado_Financeiro,103) = %1 and BR.Ordem Is Null Order by M.Ordem");
// %1 takes a quoted dd/mm/yyyy date from SqlValues::quotedDate, which matches the column as
// Convert style 103 writes it. Queue 2 picks by creation day, skips orders already passed to
// stock, and takes an order again when it was changed after its entry was generated.
const QString openOrdersOfTheDay = QStringLiteral(
    " Set DateFormat dmy;  Select M.Ordem Ordem_Registro From M7_Real..Movimento M"
    " Inner Join M7_Real..Funcionarios F On M.Ordem_Vendedor1 = F.Ordem"
    " Inner Join M7_Real..Cli_For C On M.Ordem_Cli_For = C.Ordem"
    " Left Join VX_Principal..VX_Bandeli_Registros BR On M.Ordem = BR.Ordem_Registro and BR.Template_Tipo = '1_2'"
    " where 1=1 and Convert(Varchar,M.Data_Criacao,103) = %1 and M.Tipo_Operacao in( 'VPC','VPC','VND' )"
    " and M.Ordem_Filial = 1 and Desefetivado_Financeiro = 0 and M.Desefetivado_Estoque = 0"
    " and M.Data_Passou_Efetivacao_Estoque is null and (BR.Gerada is null or M.Data_Alteracao > BR.Gerada)"
    " Order by M.Ordem");

// Every ERP column the queues and helpers name.
const QMap<QString, QStringList> namedErpColumns = {
    {"Movimento", {"Ordem", "Sequencia", "Qtde_Total_Prod", "Preco_Final_Somado", "Tipo_Operacao", "Ordem_Filial",
                   "Desefetivado_Financeiro", "Desefetivado_Estoque", "Efetivado_Financeiro",
                   "Data_Efetivado_Financeiro", "Ordem_Funcionario_Efetivacao_Financeiro", "Ordem_Financeiro",
                   "Ordem_Vendedor1", "Ordem_Cli_For", "Data_Criacao", "Data_Alteracao",
                   "Data_Passou_Efetivacao_Estoque", "Ordem_Operador"}},
    {"Movimento_Prod_Serv", {"Ordem", "Ordem_Movimento", "Numero_Linha", "Linha_Excluida", "Ordem_Funcionario_Alteracao"}},
    {"Movimento_Ordem_Servico", {"Ordem_Movimento", "Numero"}},
    {"Financeiro_Contas", {"Ordem"}},
    {"Funcionarios", {"Ordem"}},
    {"Cli_For", {"Ordem"}},
    {"Filiais", {"Ordem"}},
    {"Prod_Serv_Precos", {"Preco", "Ordem_Tabela_Preco", "Ordem_Prod_Serv"}},
};
// These are the queue tables of VX_Principal; they are checked in the same way as namedErpColumns.
const QMap<QString, QStringList> queueColumns = {
    {"VX_Bandeli_Registros", {"Ordem", "Guia", "Ordem_Filial", "Template_Tipo", "Ordem_Usuario", "Ordem_Registro",
                              "Quantidade", "Versao", "Gerada", "Impresso", "Prioridade"}},
    {"VX_Bandeli_Registros_Produtos", {"Ordem", "Ordem_Bandeli", "Ordem_Movimento_Prod_Serv", "Ordem_Operador", "Impresso"}},
    {"VX_Bandeli_Template", {"Template_Tipo", "ID_Template"}},
    {"VX_Bandeli_Impressoras", {"Guia", "Impressora"}},
};
}

class TestDemoStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void seededFilesOpenWithTheSqliteTool();
    void theDayHoldsWorkForBothQueues();
    void templatesAndPrinters();
    void neverOverwritesADatabase_data();
    void neverOverwritesADatabase();
    void folderThatCannotBeCreated();
    void queueDefaults();
    void insertRowRefusesOtherNames();

private:
    // Collects one column's text down all rows, so a whole result is compared with a QStringList
    // in a single QCOMPARE.
    QStringList column(const ResultSet &rows, const QString &name);

    // A unique_ptr lets init make a new QTemporaryDir for each test and lets cleanup delete it,
    // and its folder, with reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_store;
    QString m_printer;
    // Mid-afternoon, so that the day's documents spread over hours.
    FixedClock m_clock{QDateTime(QDate::currentDate(), QTime(15, 30))};
};

void TestDemoStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The store folder does not exist yet; create has to make it, including Banco.
    m_store = m_dir->filePath(QStringLiteral("Banco/Demo"));
    // The printer text is PDF: followed by a folder inside the store; templatesAndPrinters expects
    // this exact text in both printer rows.
    m_printer = QStringLiteral("PDF:") + m_store + QStringLiteral("/Impressos");
    // The clock is installed before any DemoStore call, so the seeded times and the test's
    // expected days come from the same fixed time.
    Clock::install(&m_clock);
}

void TestDemoStore::cleanup()
{
    // The fixed clock is taken out before the folder goes, so no later code reads it.
    Clock::install(nullptr);
    m_dir.reset();
}

QStringList TestDemoStore::column(const ResultSet &rows, const QString &name)
{
    QStringList values;
    for (int i = 0; i < rows.rowCount(); ++i)
        values << rows.text(i, name);
    return values;
}

void TestDemoStore::seededFilesOpenWithTheSqliteTool()
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    // Only this test needs the tool; without it the test is skipped rather than failed.
    if (tool.isEmpty())
        QSKIP("the sqlite3 command-line tool is not installed");
    DemoStore::create(m_store, m_printer);

    auto ask = [&](const QString &database, const QString &sql) {
        QProcess p;
        // -readonly keeps the check from changing the files, -bail stops at the first error, and
        // each question starts its own process.
        p.start(tool, {QStringLiteral("-readonly"), QStringLiteral("-bail"),
                       m_store + QLatin1Char('/') + database + QStringLiteral(".db"), sql});
        // After a timeout or a non-zero exit, stderr is logged but stdout is still parsed, so a
        // failed query shows up below as missing columns or a zero count.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            qWarning() << p.readAllStandardError();
        // Each output line holds one value; empty lines are dropped.
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    const QList<QPair<QString, QMap<QString, QStringList>>> databases = {{"M7_Real", namedErpColumns},
                                                                        {"VX_Principal", queueColumns}};
    for (const auto &[database, tables] : databases) {
        for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
            const QStringList columns = ask(database, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(it.key()));
            for (const QString &name : it.value())
                QVERIFY2(columns.contains(name), qPrintable(database + ".." + it.key() + "." + name));
        }
    }
    const QString today = m_clock.today().toString(Qt::ISODate);
    const QStringList createdToday =
        ask(QStringLiteral("M7_Real"), QStringLiteral("SELECT count(*) FROM Movimento WHERE Data_Criacao LIKE '%1%'").arg(today));
    // With no output, value(0) is empty and toInt gives 0, so the check fails instead of crashing;
    // at least ten documents must be dated today.
    QVERIFY2(createdToday.value(0).toInt() >= 10, qPrintable(createdToday.join(',')));
}

void TestDemoStore::theDayHoldsWorkForBothQueues()
{
    DemoStore::create(m_store, m_printer);
    Conexao conexao;
    conexao.setServer(DemoStore::serverFor(m_store));
    conexao.open();
    // The dates are quoted as dd/mm/yyyy to match the Convert style 103 text in the searches.
    const QString today = SqlValues::quotedDate(m_clock.today());
    const QString yesterday = SqlValues::quotedDate(m_clock.today().addDays(-1));

    // Five settled sales of branch 1; returns, transfers, the other branch,
    // undone and unsettled documents stay out.
    QCOMPARE(column(conexao.query(settledSalesOfTheDay.arg(today)), "Ordem_Registro"),
             (QStringList{"5001", "5002", "5003", "5004", "5005"}));
    // Yesterday holds exactly one settled sale, 5012, so the search must tell the two days apart.
    QCOMPARE(column(conexao.query(settledSalesOfTheDay.arg(yesterday)), "Ordem_Registro"), QStringList{"5012"});
    // Queue 2 finds the two open orders created today, 5013 and 5014.
    QCOMPARE(column(conexao.query(openOrdersOfTheDay.arg(today)), "Ordem_Registro"), (QStringList{"5013", "5014"}));

    // Nothing of the day lies ahead of the clock, or queue 2 would re-queue it.
    const ResultSet future = conexao.query(
        QStringLiteral("Select Ordem From M7_Real..Movimento Where Data_Alteracao > %1")
            .arg(DemoStore::literal(m_clock.now())));
    // An empty result means every seeded change time is at or before 15:30 of the fixed day.
    QVERIFY(future.isEmpty());

    // The first order shows the lines queue 2 must leave out.
    const ResultSet lines = conexao.query(QStringLiteral(
        "Select Linha_Excluida, Ordem_Funcionario_Alteracao From M7_Real..Movimento_Prod_Serv "
        "Where Ordem_Movimento = 5013 Order By Numero_Linha"));
    // Lines are ordered by Numero_Linha; only the third is marked deleted.
    QCOMPARE(column(lines, "Linha_Excluida"), (QStringList{"0", "0", "1", "0"}));
    // The fourth line has no altering employee; the comparison passes whether text gives null or
    // empty text.
    QCOMPARE(lines.text(3, "Ordem_Funcionario_Alteracao"), QString());

    // The service order's "2_1" entry waits in queue 1.
    const ResultSet os = conexao.query(QStringLiteral(
        "Select OS.Numero From VX_Principal..VX_Bandeli_Registros R "
        "Inner Join M7_Real..Movimento_Ordem_Servico OS On OS.Ordem_Movimento = R.Ordem_Registro "
        "Where R.Template_Tipo = '2_1' and R.Impresso is null"));
    // Exactly one 2_1 entry is still unprinted, and it joins to service order 7001.
    QCOMPARE(column(os, "Numero"), QStringList{"7001"});
}

void TestDemoStore::templatesAndPrinters()
{
    int calls = 0;
    // The callback receives the open connection after the queue tables exist and returns template
    // codes mapped to report ids.
    DemoStore::create(m_store, m_printer, [&](Conexao &conexao) {
        ++calls;
        // The queue tables are there, still empty of templates.
        [&] { QVERIFY(conexao.query(QStringLiteral("Select * From VX_Bandeli_Template")).isEmpty()); }();
        return QHash<QString, qint64>{{QStringLiteral("1_1"), 7}, {QStringLiteral("2_1"), 9}};
    });
    // The seeder callback runs once for each create.
    QCOMPARE(calls, 1);
    Conexao conexao;
    conexao.setServer(DemoStore::serverFor(m_store));
    conexao.open();
    const ResultSet templates =
        conexao.query(QStringLiteral("Select Template_Tipo, ID_Template From VX_Bandeli_Template Order By Template_Tipo"));
    // Every template code gets a row; 1_2, which is missing from the returned hash, gets 0.
    QCOMPARE(column(templates, "Template_Tipo"), (QStringList{"1_1", "1_2", "2_1"}));
    // A code the seeder did not store points at no report.
    QCOMPARE(column(templates, "ID_Template"), (QStringList{"7", "0", "9"}));
    const ResultSet printers =
        conexao.query(QStringLiteral("Select Guia, Impressora From VX_Bandeli_Impressoras Order By Guia"));
    // There is one printer row per queue, Guia 1 and 2, and both hold m_printer.
    QCOMPARE(column(printers, "Guia"), (QStringList{"1", "2"}));
    QCOMPARE(column(printers, "Impressora"), (QStringList{m_printer, m_printer}));
}

void TestDemoStore::neverOverwritesADatabase_data()
{
    QTest::addColumn<QString>("existing");
    QTest::newRow("own database there") << "VX_Principal.db";
    QTest::newRow("ERP database there") << "M7_Real.db";
}

void TestDemoStore::neverOverwritesADatabase()
{
    QFETCH(QString, existing);
    // The folder is made first so that one database file can be put there before any create.
    QVERIFY(QDir().mkpath(m_store));
    {
        QFile file(m_store + QLatin1Char('/') + existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content is not SQLite and is compared byte for byte afterwards.
        file.write("not a database, and not ours to replace");
    }
    QVERIFY_THROWS_EXCEPTION(AppError, DemoStore::create(m_store, m_printer));
    // Both create and createEmpty must refuse, because either one would meet the file already
    // there.
    QVERIFY_THROWS_EXCEPTION(AppError, DemoStore::createEmpty(m_store));
    QFile file(m_store + QLatin1Char('/') + existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not a database, and not ours to replace"));
    // The folder still holds only that one file, so the refusal comes before the other database is
    // written.
    QCOMPARE(QDir(m_store).entryList(QDir::Files), QStringList{existing});
}

void TestDemoStore::folderThatCannotBeCreated()
{
    // A plain file stands where a folder is needed, so the Demo folder under it cannot be made.
    QFile blocker(m_dir->filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        DemoStore::create(blocker.fileName() + QStringLiteral("/Demo"), m_printer);
        QFAIL("created");
    } catch (const AppError &error) {
        // The message must contain "cannot be created"; any other AppError fails this check.
        QVERIFY2(error.message().contains(QLatin1String("cannot be created")), qPrintable(error.message()));
    }
}

// What the queue tables give an insert that names only the fixed columns.
void TestDemoStore::queueDefaults()
{
    // createEmpty makes the tables without seeded rows, so keys count from 1.
    DemoStore::createEmpty(m_store);
    Conexao conexao;
    conexao.setServer(DemoStore::serverFor(m_store));
    conexao.open();
    // The first insert names only the fixed columns and leaves Gerada, Impresso and Prioridade to
    // the table.
    conexao.execute(QStringLiteral(
        " Insert Into VX_Principal..VX_Bandeli_Registros  (Guia,Ordem_Filial,Template_Tipo,Ordem_Usuario,Ordem_Registro,"
        "  Quantidade,Versao)  Values (1,1,'1_1',3,5001,1,'1.1.0.0')"));
    // execute returns the T-SQL output clause as a result set; Ordem 2 shows keys are given in
    // insert order.
    const ResultSet inserted = conexao.execute(QStringLiteral(
        " Insert Into VX_Principal..VX_Bandeli_Registros  (Guia,Ordem_Filial,Template_Tipo,Ordem_Usuario,"
        "  Ordem_Registro,Quantidade,Versao,Gerada)  output Inserted.Ordem   Values (2,1,'1_2',3,5013,1,'1.1.0.0',Getdate()); "));
    QCOMPARE(inserted.text(0, "Ordem"), QStringLiteral("2"));
    const ResultSet rows = conexao.query(QStringLiteral(
        "Select Ordem, Gerada, Impresso, Prioridade From VX_Bandeli_Registros Order By Ordem"));
    QCOMPARE(column(rows, "Ordem"), (QStringList{"1", "2"}));
    // The first row got a Gerada it was never given, so the column has a default; Impresso stays
    // null, and Prioridade defaults to 0 in both rows.
    QVERIFY(!rows.isNull(0, "Gerada"));
    QVERIFY(rows.isNull(0, "Impresso"));
    QCOMPARE(column(rows, "Prioridade"), (QStringList{"0", "0"}));

    // insertRow builds the insert from a table name and column-value pairs; the products table
    // numbers its own Ordem from 1.
    DemoStore::insertRow(conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros_Produtos"),
                         {{"Ordem_Bandeli", 2}, {"Ordem_Movimento_Prod_Serv", 90001}, {"Ordem_Operador", 1}});
    QCOMPARE(conexao.query(QStringLiteral("Select Ordem From VX_Bandeli_Registros_Produtos")).text(0, "Ordem"),
             QStringLiteral("1"));
}

void TestDemoStore::insertRowRefusesOtherNames()
{
    DemoStore::createEmpty(m_store);
    Conexao conexao;
    conexao.setServer(DemoStore::serverFor(m_store));
    conexao.open();
    // A table name that carries a second statement is refused with AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, DemoStore::insertRow(conexao, QStringLiteral("Filiais; Drop Table Filiais"),
                                                            {{"Ordem", 1}}));
    // A column name that carries SQL is refused even when the table name is valid.
    QVERIFY_THROWS_EXCEPTION(AppError, DemoStore::insertRow(conexao, QStringLiteral("M7_Real..Filiais"),
                                                            {{"Ordem) Values (1); --", 1}}));
}

// QTEST_GUILESS_MAIN starts a QCoreApplication; QProcess and the database run without a GUI.
QTEST_GUILESS_MAIN(TestDemoStore)
#include "tst_demostore.moc"
