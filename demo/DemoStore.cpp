/*
 * Builds a demo store in a folder as two SQLite files, the ERP's database and the program's own,
 * creates their tables from SQL scripts compiled in as resources, and can seed one store day of
 * documents. createTables makes both empty files, runs the ERP scripts on one connection and the
 * queue script on another, then writes the console claim files. create follows it with
 * seedStoreDay on a connection to the own database. If anything fails, both files are removed.
 * Every row goes through insertRow, which checks the names against patterns and turns values into
 * SQL literals. ERP tables are named in the db..table form, even on the own database's connection.
 */
#include "DemoStore.h"

#include "connection/SqlValues.h"
#include "connection/Conexao.h"
#include "connection/ConsoleClaim.h"
#include "util/AppError.h"
#include "util/Clock.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

// These names are also the file names (M7_Real.db, VX_Principal.db) and the database part of every
// db..table name used below.
const QString DemoStore::erpDatabase = QStringLiteral("M7_Real");
const QString DemoStore::ownDatabase = QStringLiteral("VX_Principal");
// seedStoreDay gives each of these template types one VX_Bandeli_Template row, in this order.
const QList<QString> DemoStore::templateCodes = {QStringLiteral("1_1"), QStringLiteral("1_2"), QStringLiteral("2_1")};

// The scripts are compiled into this static library; registering them
// here keeps them reachable whatever the linker keeps of it. (Outside any
// namespace, as the macro requires.)
static void initResources() { Q_INIT_RESOURCE(demo_store_sql); }

namespace {
const QString erpScript = QStringLiteral(":/sql/demo-erp-tables.sql");
const QString queueScript = QStringLiteral(":/sql/bandeli-queue-tables.sql");
// The indexes recommended to a store's ERP administrator: the demo ERP has
// them, as a well-kept store would.
const QString erpIndexScript = QStringLiteral(":/sql/recommended-erp-indexes.sql");
// The arguments are the table, then the comma-joined columns, then the comma-joined literals, in
// the row's order.
const QString insertStatement = QStringLiteral("Insert Into %1 (%2) Values (%3)");
// The embedded engine's storage form of date-times, in which text order
// is time order; the literal is stored as written.
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// This accepts a bare name or db..table made only of letters, digits and underscores. The names
// are spliced into the statement text unquoted, so insertRow refuses anything else.
const QRegularExpression tableName(QStringLiteral("^[A-Za-z0-9_]+(\\.\\.[A-Za-z0-9_]+)?$"));
const QRegularExpression columnName(QStringLiteral("^[A-Za-z0-9_]+$"));

// Each database is one file in the folder: folder "demo" and M7_Real give "demo/M7_Real.db".
QString databaseFile(const QString &folder, const QString &database)
{
    return QDir(folder).filePath(database + QStringLiteral(".db"));
}

// The batches of a creation script as the embedded engine runs them: split
// at "GO" lines, without comments and without the USE batch (the
// connection already names the database).
QStringList scriptBatches(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(QStringLiteral("The creation script %1 is missing from the program.").arg(resource));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QStringList batches;
    QStringList current;
    // A batch whose first kept line starts with USE is dropped, and so is an empty batch, as
    // between two GO lines in a row.
    auto flush = [&] {
        if (!current.isEmpty() && !current.first().startsWith(QLatin1String("USE "), Qt::CaseInsensitive))
            batches << current.join(QLatin1Char('\n'));
        current.clear();
    };
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // GO is matched on the trimmed line in any letter case. The kept lines are stored
        // untrimmed, so indentation survives.
        if (line.compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0)
            flush();
        else if (!line.isEmpty() && !line.startsWith(QLatin1String("--")))
            current << raw;
    }
    // Text after the last GO, or in a script with no GO at all, still forms a batch.
    flush();
    return batches;
}

void runScript(Conexao &conexao, const QString &resource)
{
    for (const QString &batch : scriptBatches(resource))
        conexao.execute(batch);
}

// The server string from serverFor makes the connection open the folder's file for that database.
void openOn(Conexao &conexao, const QString &folder, const QString &database)
{
    conexao.setServer(DemoStore::serverFor(folder));
    conexao.setDatabase(database);
    conexao.open();
}
}

// The embedded prefix followed by the folder path. ConsoleClaim derives the claim path from this
// same string, so it must not change between creation and use.
QString DemoStore::serverFor(const QString &folder) { return ConnectionSettings::embeddedPrefix + folder; }

// A store counts as present only when both files exist.
bool DemoStore::exists(const QString &folder)
{
    return QFileInfo::exists(databaseFile(folder, erpDatabase)) && QFileInfo::exists(databaseFile(folder, ownDatabase));
}

// Tables only: no people, documents, templates or printers.
void DemoStore::createEmpty(const QString &folder) { createTables(folder); }

void DemoStore::create(const QString &folder, const QString &printer, const TemplateSeeder &seeder)
{
    // createTables refuses a folder where either file already exists, so create never overwrites a
    // store.
    createTables(folder);
    try {
        // conexao lives inside the try, so it is destroyed before the handler removes the files.
        Conexao conexao;
        openOn(conexao, folder, ownDatabase);
        seedStoreDay(conexao, printer, seeder);
    } catch (...) {
        // Leave no half-seeded store behind: the next attempt starts afresh.
        QFile::remove(databaseFile(folder, erpDatabase));
        QFile::remove(databaseFile(folder, ownDatabase));
        throw;
    }
}

void DemoStore::createTables(const QString &folder)
{
    // The script resources must be registered before QFile can open their ":/sql" paths.
    initResources();
    // An empty folder name is refused. mkpath also succeeds when the folder already exists.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        throw AppError(QStringLiteral("The demo store's folder \"%1\" cannot be created.").arg(QDir::toNativeSeparators(folder)));
    const QString erpFile = databaseFile(folder, erpDatabase);
    const QString ownFile = databaseFile(folder, ownDatabase);
    // Both files are checked before either is created, so a half-present store is left exactly as
    // it was.
    for (const QString &file : {erpFile, ownFile})
        if (QFileInfo::exists(file))
            throw AppError(QStringLiteral("\"%1\" already exists; the demo store was not created.").arg(QDir::toNativeSeparators(file)));
    // SQLite takes an empty file for an empty database.
    for (const QString &file : {erpFile, ownFile}) {
        QFile empty(file);
        // NewOnly fails if the file already exists, so a file that appears after the check is not
        // truncated.
        if (!empty.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            throw AppError(QStringLiteral("\"%1\" cannot be created: %2").arg(QDir::toNativeSeparators(file), empty.errorString()));
    }
    try {
        Conexao erp;
        // The indexes script runs after the table script because it indexes those tables. The ERP
        // connection is closed before the own one opens.
        openOn(erp, folder, erpDatabase);
        runScript(erp, erpScript);
        runScript(erp, erpIndexScript);
        erp.close();
        Conexao own;
        openOn(own, folder, ownDatabase);
        runScript(own, queueScript);
    } catch (...) {
        // A failure in any script removes both files, whichever script failed.
        QFile::remove(erpFile);
        QFile::remove(ownFile);
        throw;
    }
    // A store made here starts with its console claim's file, naming its
    // maker: the first console need not wait as it must for a lock file
    // that someone removed (see ConsoleClaim).
    // Both of its branches.
    for (int filial : {1, 2}) {
        ConnectionSettings settings;
        settings.server = serverFor(folder);
        settings.filial = filial;
        // NewOnly leaves an existing claim file untouched, and a claim that cannot be created is
        // skipped without error.
        QFile claim(ConsoleClaim::folderLockPath(settings));
        if (claim.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            claim.write("demo store\n");
    }
}

// Null or invalid values give null and bools give 1 or 0. Integers give plain digits, and reals
// keep four decimals (39.9 gives 39.9000). Dates and date-times are quoted in storage form, a
// QDate as its midnight with .000 milliseconds. Anything else is quoted through SqlValues::quoted.
QString DemoStore::literal(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'f', 4);
    case QMetaType::QDateTime:
        return SqlValues::quoted(value.toDateTime().toString(dateTimeFormat));
    case QMetaType::QDate:
        return SqlValues::quoted(value.toDate().startOfDay().toString(dateTimeFormat));
    default:
        return SqlValues::quoted(value.toString());
    }
}

void DemoStore::insertRow(Conexao &conexao, const QString &table, const Row &row)
{
    // Every name is checked before anything is executed, so a bad column never leaves a partly
    // built statement run.
    if (!tableName.match(table).hasMatch())
        throw AppError(QStringLiteral("\"%1\" is not a table name.").arg(table));
    QStringList columns;
    QStringList values;
    for (const auto &[column, value] : row) {
        if (!columnName.match(column).hasMatch())
            throw AppError(QStringLiteral("\"%1\" is not a column name.").arg(column));
        columns << column;
        values << literal(value);
    }
    conexao.execute(insertStatement.arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
}

// All five date fields get the same moment. The other fields keep Document's defaults, which
// addDocument writes as they are.
DemoStore::Document DemoStore::Document::settledSale(qint64 ordem, const QDateTime &at)
{
    Document d;
    d.Ordem = ordem;
    d.Data_Efetivado_Financeiro = at;
    d.Data_Criacao = at;
    d.Data_Alteracao = at;
    d.Data_Passou_Efetivacao_Estoque = at;
    d.Data_Movimento = at;
    return d;
}

// An order is not financially settled and has no financial account or settling employee. It gets
// no stock-settlement date, unlike settledSale.
DemoStore::Document DemoStore::Document::openOrder(qint64 ordem, const QDateTime &at)
{
    Document d;
    d.Ordem = ordem;
    d.Tipo_Operacao = QStringLiteral("VPC");
    d.Efetivado_Financeiro = 0;
    d.Ordem_Financeiro = QVariant();
    d.Ordem_Funcionario_Efetivacao_Financeiro = QVariant();
    d.Data_Criacao = at;
    d.Data_Alteracao = at;
    d.Data_Movimento = at;
    return d;
}

void DemoStore::addDocument(Conexao &conexao, const Document &d)
{
    // A null Sequencia is stored as the document's Ordem. A Sequencia that is set wins.
    insertRow(conexao, erpDatabase + QStringLiteral("..Movimento"),
              {{QStringLiteral("Ordem"), d.Ordem},
               {QStringLiteral("Sequencia"), d.Sequencia.isNull() ? QVariant(d.Ordem) : d.Sequencia},
               {QStringLiteral("Tipo_Operacao"), d.Tipo_Operacao},
               {QStringLiteral("Ordem_Filial"), d.Ordem_Filial},
               {QStringLiteral("Qtde_Total_Prod"), d.Qtde_Total_Prod},
               {QStringLiteral("Preco_Final_Somado"), d.Preco_Final_Somado},
               {QStringLiteral("Desefetivado_Financeiro"), d.Desefetivado_Financeiro},
               {QStringLiteral("Desefetivado_Estoque"), d.Desefetivado_Estoque},
               {QStringLiteral("Efetivado_Financeiro"), d.Efetivado_Financeiro},
               {QStringLiteral("Data_Efetivado_Financeiro"), d.Data_Efetivado_Financeiro},
               {QStringLiteral("Ordem_Funcionario_Efetivacao_Financeiro"), d.Ordem_Funcionario_Efetivacao_Financeiro},
               {QStringLiteral("Ordem_Financeiro"), d.Ordem_Financeiro},
               {QStringLiteral("Ordem_Vendedor1"), d.Ordem_Vendedor1},
               {QStringLiteral("Ordem_Cli_For"), d.Ordem_Cli_For},
               {QStringLiteral("Data_Criacao"), d.Data_Criacao},
               {QStringLiteral("Data_Alteracao"), d.Data_Alteracao},
               {QStringLiteral("Data_Passou_Efetivacao_Estoque"), d.Data_Passou_Efetivacao_Estoque},
               {QStringLiteral("Ordem_Operador"), d.Ordem_Operador},
               {QStringLiteral("Data_Movimento"), d.Data_Movimento}});
}

void DemoStore::addLine(Conexao &conexao, const Line &l)
{
    insertRow(conexao, erpDatabase + QStringLiteral("..Movimento_Prod_Serv"),
              {{QStringLiteral("Ordem"), l.Ordem},
               {QStringLiteral("Ordem_Movimento"), l.Ordem_Movimento},
               {QStringLiteral("Numero_Linha"), l.Numero_Linha},
               {QStringLiteral("Linha_Excluida"), l.Linha_Excluida},
               {QStringLiteral("Ordem_Funcionario_Alteracao"), l.Ordem_Funcionario_Alteracao},
               {QStringLiteral("Ordem_Prod_Serv"), l.Ordem_Prod_Serv},
               {QStringLiteral("Descricao"), l.Descricao},
               {QStringLiteral("Quantidade"), l.Quantidade},
               {QStringLiteral("Preco_Unitario"), l.Preco_Unitario}});
}

void DemoStore::addPeople(Conexao &conexao, const QList<qint64> &keys)
{
    // Each key gets an employee, a customer and an account with generated names: key 7 gives
    // "Funcionário 7", "Cliente 7" and "Conta 7".
    for (qint64 key : keys) {
        insertRow(conexao, erpDatabase + QStringLiteral("..Funcionarios"),
                  {{QStringLiteral("Ordem"), key}, {QStringLiteral("Nome"), QStringLiteral("Funcionário %1").arg(key)}});
        insertRow(conexao, erpDatabase + QStringLiteral("..Cli_For"),
                  {{QStringLiteral("Ordem"), key}, {QStringLiteral("Nome"), QStringLiteral("Cliente %1").arg(key)}});
        insertRow(conexao, erpDatabase + QStringLiteral("..Financeiro_Contas"),
                  {{QStringLiteral("Ordem"), key}, {QStringLiteral("Descricao"), QStringLiteral("Conta %1").arg(key)}});
    }
}

void DemoStore::addTemplate(Conexao &conexao, const QString &templateTipo, qint64 idTemplate)
{
    insertRow(conexao, ownDatabase + QStringLiteral("..VX_Bandeli_Template"),
              {{QStringLiteral("Template_Tipo"), templateTipo}, {QStringLiteral("ID_Template"), idTemplate}});
}

void DemoStore::addPrinter(Conexao &conexao, int guia, const QString &impressora, int filial)
{
    Row row{{QStringLiteral("Guia"), guia}, {QStringLiteral("Impressora"), impressora}};
    // For branch 1 the insert leaves Ordem_Filial out. Other branches name it explicitly.
    if (filial != 1)
        row << qMakePair(QStringLiteral("Ordem_Filial"), QVariant(filial));
    insertRow(conexao, ownDatabase + QStringLiteral("..VX_Bandeli_Impressoras"), row);
}

void DemoStore::upgrade(Conexao &conexao)
{
    // Registers the resources, then runs the queue-table script on a connection the caller has
    // already opened.
    initResources();
    runScript(conexao, queueScript);
}

namespace {
// The product catalogue. Each DayDocument line refers to a product by its ordem, and its price is
// both the retail price and the line's unit price.
struct Product {
    int ordem;
    const char *descricao;
    double preco;
};
const Product products[] = {
    {101, "Camiseta Básica Algodão P", 39.90},   {102, "Calça Jeans Slim 42", 149.90},
    {103, "Tênis de Corrida 40", 299.00},         {104, "Meia Esportiva (par)", 12.50},
    {105, "Boné Aba Curva", 59.90},               {106, "Jaqueta Corta-Vento M", 219.90},
    {107, "Mochila Escolar 20L", 129.00},         {108, "Bicicleta Aro 29", 1899.00},
};
// Array index plus one is the key: employees and customers get keys 1 to 5, which the vendedor and
// cliente numbers in the day list use.
const char *employees[] = {"Ana Souza", "Bruno Lima", "Carla Mendes", "Diego Rocha", "Elisa Prado"};
const char *customers[] = {"Consumidor Final", "Maria Oliveira", "João Santos", "Construtora Horizonte Ltda",
                           "Pedro Almeida"};

// One document of the day and what it is for.
struct DayDocument {
    enum Kind { Sale, Order } kind;
    const char *tipo;
    int filial;
    int vendedor;
    int cliente;
    int daysBack;                      // 0 today, 1 yesterday
    QList<QPair<int, double>> lines;   // product and quantity
    const char *variation = nullptr;   // what keeps it out of the queues
};
}

void DemoStore::seedStoreDay(Conexao &conexao, const QString &printer, const TemplateSeeder &seeder)
{
    // The time comes from Clock::current(), and every date below is derived from it.
    const QDateTime now = Clock::current().now();
    const QDate today = now.date();
    // Spread the day's documents between midnight and now, so that none
    // lies in the future (queue 2 re-queues an order changed after its
    // entry, and a future change would re-queue it at every search).
    const QDateTime midnight = today.startOfDay();
    // Clamped at zero, so at exactly midnight every document lands on midnight rather than before
    // it.
    const qint64 span = qMax<qint64>(midnight.secsTo(now), 0);

    for (int i = 0; i < 5; ++i) {
        insertRow(conexao, erpDatabase + QStringLiteral("..Funcionarios"),
                  {{QStringLiteral("Ordem"), i + 1}, {QStringLiteral("Nome"), QString::fromUtf8(employees[i])}});
        insertRow(conexao, erpDatabase + QStringLiteral("..Cli_For"),
                  {{QStringLiteral("Ordem"), i + 1}, {QStringLiteral("Nome"), QString::fromUtf8(customers[i])}});
    }
    insertRow(conexao, erpDatabase + QStringLiteral("..Filiais"),
              {{QStringLiteral("Ordem"), 1},
               {QStringLiteral("Nome"), QStringLiteral("Loja Centro")},
               {QStringLiteral("Razao_Social"), QStringLiteral("Bandeli Demonstração Ltda")},
               {QStringLiteral("Cidade"), QStringLiteral("São Paulo")}});
    insertRow(conexao, erpDatabase + QStringLiteral("..Filiais"),
              {{QStringLiteral("Ordem"), 2},
               {QStringLiteral("Nome"), QStringLiteral("Loja Shopping")},
               {QStringLiteral("Razao_Social"), QStringLiteral("Bandeli Demonstração Ltda")},
               {QStringLiteral("Cidade"), QStringLiteral("Campinas")}});
    // One key sequence runs over both tables: product 101 gets keys 1 and 2, product 102 gets 3
    // and 4, and so on. Wholesale for 39.90 is qRound(3591.0) / 100 = 35.91.
    int priceKey = 1;
    for (const Product &p : products) {
        // Table 1 retail, table 2 wholesale at 10% less.
        for (int table = 1; table <= 2; ++table)
            insertRow(conexao, erpDatabase + QStringLiteral("..Prod_Serv_Precos"),
                      {{QStringLiteral("Ordem"), priceKey++},
                       {QStringLiteral("Ordem_Prod_Serv"), p.ordem},
                       {QStringLiteral("Ordem_Tabela_Preco"), table},
                       {QStringLiteral("Preco"), table == 1 ? p.preco : qRound(p.preco * 90.0) / 100.0}});
    }

    // 18 documents. The index of each entry matters: the order at index 12 carries the excluded
    // lines below.
    const QList<DayDocument> day = {
        // Settled sales of branch 1: queue 1 queues each once.
        {DayDocument::Sale, "VND", 1, 1, 2, 0, {{101, 2}, {104, 3}}},
        {DayDocument::Sale, "VPC", 1, 2, 1, 0, {{103, 1}}},
        {DayDocument::Sale, "VND", 1, 1, 4, 0, {{102, 1}, {105, 2}, {107, 1}}},
        {DayDocument::Sale, "VND", 1, 2, 5, 0, {{108, 1}, {104, 1}}},
        {DayDocument::Sale, "VPC", 1, 1, 3, 0, {{106, 1}}},
        // Documents that must never be queued.
        {DayDocument::Sale, "DEV", 1, 1, 2, 0, {{101, 1}}, "other operation code"},
        {DayDocument::Sale, "TRF", 1, 4, 1, 0, {{107, 5}}, "other operation code"},
        {DayDocument::Sale, "VND", 2, 2, 3, 0, {{105, 1}}, "other branch"},
        {DayDocument::Sale, "VND", 1, 1, 5, 0, {{102, 1}}, "financial settlement undone"},
        {DayDocument::Sale, "VND", 1, 2, 4, 0, {{103, 1}}, "stock settlement undone"},
        {DayDocument::Sale, "VND", 1, 1, 1, 0, {{104, 2}}, "not settled"},
        // Settled yesterday: queue 1 takes it when yesterday is chosen.
        {DayDocument::Sale, "VND", 1, 2, 2, 1, {{101, 1}, {105, 1}}},
        // Open orders: queue 2 queues them with their lines.
        {DayDocument::Order, "VPC", 1, 2, 2, 0, {{106, 1}, {101, 2}, {104, 1}, {107, 1}}},
        {DayDocument::Order, "VND", 1, 1, 5, 0, {{108, 1}, {103, 1}}},
        {DayDocument::Order, "VPC", 2, 1, 3, 0, {{102, 1}}, "other branch"},
        {DayDocument::Order, "VPC", 1, 2, 4, 1, {{105, 3}}},
        // Branch 2's own day: its console queues them, branch 1's never.
        {DayDocument::Sale, "VND", 2, 4, 5, 0, {{103, 1}, {104, 2}}, "other branch"},
        {DayDocument::Order, "VND", 2, 4, 2, 0, {{107, 1}, {101, 1}}, "other branch"},
    };

    // Documents take Ordem 5001 to 5018 and Sequencia 1001 to 1018. Lines take keys from 90001
    // upwards.
    qint64 ordem = 5001;
    qint64 lineKey = 90001;
    const int count = int(day.size());
    for (int i = 0; i < count; ++i, ++ordem) {
        const DayDocument &dd = day.at(i);
        // Integer arithmetic keeps every time strictly before now. With a span of 36000 s and 18
        // documents, i = 0 gives 1894 s after midnight and i = 17 gives 34105 s. daysBack then
        // moves the moment back by whole days.
        const QDateTime at = midnight.addSecs(span * (i + 1) / (count + 1)).addDays(-dd.daysBack);
        Document d = dd.kind == DayDocument::Sale ? Document::settledSale(ordem, at) : Document::openOrder(ordem, at);
        d.Sequencia = ordem - 4000;
        d.Tipo_Operacao = QString::fromLatin1(dd.tipo);
        d.Ordem_Filial = dd.filial;
        d.Ordem_Vendedor1 = dd.vendedor;
        d.Ordem_Cli_For = dd.cliente;
        d.Ordem_Operador = 3;
        // The variation text chooses which field breaks the document. The labels that set nothing
        // here (other branch, other operation code) are distinguished by their filial or tipo
        // instead.
        const QString variation = dd.variation ? QString::fromLatin1(dd.variation) : QString();
        if (variation == QLatin1String("financial settlement undone"))
            d.Desefetivado_Financeiro = 1;
        if (variation == QLatin1String("stock settlement undone"))
            d.Desefetivado_Estoque = 1;
        if (variation == QLatin1String("not settled")) {
            d.Efetivado_Financeiro = 0;
            d.Data_Efetivado_Financeiro = QVariant();
        }
        // Every sale gets its own financial account keyed by its Ordem and settling employee 3,
        // including the "not settled" one.
        if (dd.kind == DayDocument::Sale) {
            d.Ordem_Financeiro = ordem;
            d.Ordem_Funcionario_Efetivacao_Financeiro = 3;
            insertRow(conexao, erpDatabase + QStringLiteral("..Financeiro_Contas"),
                      {{QStringLiteral("Ordem"), ordem},
                       {QStringLiteral("Descricao"), QStringLiteral("Venda %1").arg(ordem - 4000)}});
        }
        double quantity = 0;
        double total = 0;
        int numero = 1;
        for (const auto &[product, qty] : dd.lines) {
            // The product is looked up by its ordem among the catalogue entries.
            const Product *p = std::find_if(std::begin(products), std::end(products),
                                            [&](const Product &x) { return x.ordem == product; });
            Line line;
            line.Ordem = lineKey++;
            line.Ordem_Movimento = ordem;
            line.Numero_Linha = numero++;
            line.Ordem_Prod_Serv = product;
            line.Descricao = QString::fromUtf8(p->descricao);
            line.Quantidade = qty;
            line.Preco_Unitario = p->preco;
            line.Ordem_Funcionario_Alteracao = dd.vendedor;
            // The first order shows both kinds of line queue 2 leaves out:
            // a deleted one, and one nobody is recorded as having changed.
            if (dd.kind == DayDocument::Order && i == 12 && line.Numero_Linha == 3)
                line.Linha_Excluida = 1;
            if (dd.kind == DayDocument::Order && i == 12 && line.Numero_Linha == 4)
                line.Ordem_Funcionario_Alteracao = QVariant();
            addLine(conexao, line);
            // A deleted line is stored but kept out of the totals. For the first order, 106×1 +
            // 101×2 + 107×1 gives quantity 4 and total 428.70, without 104's 12.50.
            if (!line.Linha_Excluida) {
                quantity += qty;
                total += qty * p->preco;
            }
        }
        // The totals are set before addDocument, so the stored header matches its non-deleted
        // lines.
        d.Qtde_Total_Prod = quantity;
        d.Preco_Final_Somado = total;
        addDocument(conexao, d);
    }

    // A service order, and the "2_1" entry another program wrote for it.
    const qint64 servico = ordem;
    // Ordem is one past the last day document (5019), and its time is half the span after
    // midnight.
    Document os = Document::settledSale(servico, midnight.addSecs(span / 2));
    os.Tipo_Operacao = QStringLiteral("OSV");
    os.Sequencia = servico - 4000;
    os.Ordem_Financeiro = servico;
    insertRow(conexao, erpDatabase + QStringLiteral("..Financeiro_Contas"),
              {{QStringLiteral("Ordem"), servico}, {QStringLiteral("Descricao"), QStringLiteral("Ordem de serviço")}});
    addDocument(conexao, os);
    insertRow(conexao, erpDatabase + QStringLiteral("..Movimento_Ordem_Servico"),
              {{QStringLiteral("Ordem"), 1}, {QStringLiteral("Ordem_Movimento"), servico},
               {QStringLiteral("Numero"), 7001}});
    // The queue entry for guia 1, branch 1, names the service order as its Ordem_Registro, with
    // the same moment as Gerada.
    insertRow(conexao, ownDatabase + QStringLiteral("..VX_Bandeli_Registros"),
              {{QStringLiteral("Guia"), 1}, {QStringLiteral("Ordem_Filial"), 1},
               {QStringLiteral("Template_Tipo"), QStringLiteral("2_1")}, {QStringLiteral("Ordem_Usuario"), 4},
               {QStringLiteral("Ordem_Registro"), servico}, {QStringLiteral("Quantidade"), 1},
               {QStringLiteral("Versao"), QStringLiteral("OS 2.0")},
               {QStringLiteral("Gerada"), midnight.addSecs(span / 2)}});

    // Without a seeder, every template gets ID_Template 0.
    const QHash<QString, qint64> items = seeder ? seeder(conexao) : QHash<QString, qint64>();
    for (const QString &code : templateCodes)
        addTemplate(conexao, code, items.value(code, 0));
    // Guias 1 and 2 both get the chosen printer, and neither names a branch, so both are branch 1
    // rows.
    addPrinter(conexao, 1, printer);
    addPrinter(conexao, 2, printer);
}
