// What one poll of each queue costs as a store's history grows: every
// polling statement exactly as the queues build and send it, through the
// connection on the embedded engine, on stores of 1,000, 100,000 and
// 1,000,000 documents.
//
// A store holds two years of history up to its day (the day the store was
// built): 0.1 % of its documents fall on that day; four in five are settled
// sales and one in five open orders; each has three lines; each has its
// printed entry (an order's with its recorded lines), the day's included,
// so the store is what an idle console polls. The ERP has the indexes of
// sql/recommended-erp-indexes.sql. A second family keeps the day at one
// document while the history grows, which tells the history's share apart
// from the day's.
//
// The stores are built once with bulk inserts and kept under the build
// folder ("poll-stores" beside this program); a store of another day or
// layout is built afresh.
//
//   bandeli_bench_poll --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   bandeli_bench_poll --bandeli_store=1000000   builds (or finds) that store, prints its folder, exits
//   bandeli_bench_poll --bandeli_idle           both queues at rest on the 1M store for a minute, without
//                                               and with the looks between searches: statements and CPU
//                                               per minute

#include "connection/Conexao.h"
#include "connection/SqlEngine.h"
#include "connection/SqlValues.h"
#include "demo/DemoStore.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "queue/ProgramState.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/resource.h>

namespace {

// Bump when the store's contents change, so that cached stores are rebuilt.
constexpr int layoutVersion = 1;
constexpr int historyDays = 730;
constexpr int linesPerDocument = 3;
constexpr int employees = 50;
constexpr int customers = 1000;
constexpr int accounts = 100;

struct StoreShape {
    qint64 documents;
    qint64 dayDocuments; // documents on the store's day
};

// Storage text of the embedded engine for day + seconds + milliseconds.
QByteArray storageTime(const QDate &day, int seconds, int msec = 0)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", day.year(), day.month(), day.day(),
                  seconds / 3600, seconds / 60 % 60, seconds % 60, msec);
    return QByteArray(text);
}

class Bulk {
public:
    explicit Bulk(const QString &file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("open");
        exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-131072; BEGIN");
    }
    ~Bulk() { sqlite3_close_v2(m_db); }

    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(sql);
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            fail(sql);
        return stmt;
    }
    void step(sqlite3_stmt *stmt)
    {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail(sqlite3_sql(stmt));
        sqlite3_reset(stmt);
    }
    void finish()
    {
        exec("COMMIT; PRAGMA journal_mode=WAL");
    }
    [[noreturn]] void fail(const char *what) { qFatal("poll store: %s: %s", what, sqlite3_errmsg(m_db)); }

private:
    sqlite3 *m_db = nullptr;
};

void bindText(sqlite3_stmt *stmt, int index, const QByteArray &text)
{
    sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// Fills the empty store in `folder` (made by the creation scripts); both
// queues print into the "Impressos" folder of `home`, where it will stay.
void fill(const QString &folder, const QString &home, const StoreShape &shape, const QDate &day)
{
    Bulk erp(QDir(folder).filePath(DemoStore::erpDatabase + QStringLiteral(".db")));
    Bulk own(QDir(folder).filePath(DemoStore::ownDatabase + QStringLiteral(".db")));

    sqlite3_stmt *person = erp.prepare("INSERT INTO Funcionarios (Ordem, Nome) VALUES (?1, 'Funcionário ' || ?1)");
    for (int i = 1; i <= employees; ++i) {
        sqlite3_bind_int(person, 1, i);
        erp.step(person);
    }
    sqlite3_stmt *customer = erp.prepare("INSERT INTO Cli_For (Ordem, Nome) VALUES (?1, 'Cliente ' || ?1)");
    for (int i = 1; i <= customers; ++i) {
        sqlite3_bind_int(customer, 1, i);
        erp.step(customer);
    }
    sqlite3_stmt *account = erp.prepare("INSERT INTO Financeiro_Contas (Ordem, Descricao) VALUES (?1, 'Conta ' || ?1)");
    for (int i = 1; i <= accounts; ++i) {
        sqlite3_bind_int(account, 1, i);
        erp.step(account);
    }

    sqlite3_stmt *document = erp.prepare(
        "INSERT INTO Movimento (Ordem, Sequencia, Tipo_Operacao, Ordem_Filial, Qtde_Total_Prod, Preco_Final_Somado,"
        " Desefetivado_Financeiro, Desefetivado_Estoque, Efetivado_Financeiro, Data_Efetivado_Financeiro,"
        " Ordem_Funcionario_Efetivacao_Financeiro, Ordem_Financeiro, Ordem_Vendedor1, Ordem_Cli_For, Data_Criacao,"
        " Data_Alteracao, Data_Passou_Efetivacao_Estoque, Ordem_Operador, Data_Movimento)"
        " VALUES (?1, ?1, ?2, 1, 3, 99.9, 0, 0, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, ?10, ?5, ?9)");
    sqlite3_stmt *line = erp.prepare(
        "INSERT INTO Movimento_Prod_Serv (Ordem, Ordem_Movimento, Numero_Linha, Linha_Excluida,"
        " Ordem_Funcionario_Alteracao, Ordem_Prod_Serv, Descricao, Quantidade, Preco_Unitario)"
        " VALUES (?1, ?2, ?3, 0, ?4, ?5, 'Produto', 1, 33.3)");
    sqlite3_stmt *entry = own.prepare(
        "INSERT INTO VX_Bandeli_Registros (Ordem, Guia, Ordem_Filial, Template_Tipo, Ordem_Usuario, Ordem_Registro,"
        " Quantidade, Versao, Gerada, Impresso, Prioridade) VALUES (?1, ?2, 1, ?3, ?4, ?1, 1, '1.1.0.0', ?5, ?6, 0)");
    sqlite3_stmt *entryLine = own.prepare(
        "INSERT INTO VX_Bandeli_Registros_Produtos (Ordem_Bandeli, Ordem_Movimento_Prod_Serv, Ordem_Operador, Impresso)"
        " VALUES (?1, ?2, ?3, ?4)");

    const qint64 history = shape.documents - shape.dayDocuments;
    const QDate first = day.addDays(-(historyDays - 1));
    for (qint64 ordem = 1; ordem <= shape.documents; ++ordem) {
        // History spread evenly over the days before the store's day, then
        // the day's documents over the day, in time order.
        QDate at;
        int seconds;
        if (ordem <= history) {
            const qint64 slot = (ordem - 1) * qint64(historyDays - 1) * 86400 / qMax<qint64>(history, 1);
            at = first.addDays(slot / 86400);
            seconds = int(slot % 86400);
        } else {
            at = day;
            seconds = int((ordem - history - 1) * 86000 / shape.dayDocuments);
        }
        const bool order = ordem % 5 == 0;
        const QByteArray time = storageTime(at, seconds);
        const QByteArray queued = storageTime(at, qMin(seconds + 5, 86399), 500);
        const QByteArray printed = storageTime(at, qMin(seconds + 10, 86399), 900);
        const int employee = int(ordem % employees) + 1;

        sqlite3_bind_int64(document, 1, ordem);
        sqlite3_bind_text(document, 2, order ? "VPC" : (ordem % 2 ? "VND" : "VPC"), 3, SQLITE_STATIC);
        sqlite3_bind_int(document, 3, order ? 0 : 1);
        if (order)
            sqlite3_bind_null(document, 4);
        else
            bindText(document, 4, time);
        sqlite3_bind_int(document, 5, employee);
        if (order)
            sqlite3_bind_null(document, 6);
        else
            sqlite3_bind_int(document, 6, int(ordem % accounts) + 1);
        sqlite3_bind_int(document, 7, employee);
        sqlite3_bind_int(document, 8, int(ordem % customers) + 1);
        bindText(document, 9, time);
        if (order)
            sqlite3_bind_null(document, 10);
        else
            bindText(document, 10, time);
        erp.step(document);

        sqlite3_bind_int64(entry, 1, ordem);
        sqlite3_bind_int(entry, 2, order ? 2 : 1);
        sqlite3_bind_text(entry, 3, order ? "1_2" : "1_1", 3, SQLITE_STATIC);
        sqlite3_bind_int(entry, 4, employee);
        bindText(entry, 5, queued);
        bindText(entry, 6, printed);
        own.step(entry);

        for (int n = 1; n <= linesPerDocument; ++n) {
            const qint64 key = (ordem - 1) * linesPerDocument + n;
            sqlite3_bind_int64(line, 1, key);
            sqlite3_bind_int64(line, 2, ordem);
            sqlite3_bind_int(line, 3, n);
            sqlite3_bind_int(line, 4, employee);
            sqlite3_bind_int(line, 5, int(key % 500) + 1);
            erp.step(line);
            if (order) {
                sqlite3_bind_int64(entryLine, 1, ordem);
                sqlite3_bind_int64(entryLine, 2, key);
                sqlite3_bind_int(entryLine, 3, employee);
                bindText(entryLine, 4, printed);
                own.step(entryLine);
            }
        }
    }
    for (sqlite3_stmt *stmt : {person, customer, account, document, line, entry, entryLine})
        sqlite3_finalize(stmt);

    own.exec("INSERT INTO VX_Bandeli_Template (Template_Tipo, ID_Template) VALUES ('1_1', 0), ('1_2', 0), ('2_1', 0)");
    const QByteArray printer =
        SqlValues::quoted(QStringLiteral("PDF:") + QDir(home).filePath(QStringLiteral("Impressos"))).toUtf8();
    own.exec(("INSERT INTO VX_Bandeli_Impressoras (Guia, Impressora) VALUES (1, " + printer + "), (2, " + printer + ")")
                 .constData());
    erp.finish();
    own.finish();
}

QString storesFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("poll-stores")); }

QString storeName(const StoreShape &shape)
{
    return QStringLiteral("v%1-%2-day%3").arg(layoutVersion).arg(shape.documents).arg(shape.dayDocuments);
}

// The folder of a complete store of this shape for `day`, built when
// missing. A store of another day or layout is removed first.
QString storeFor(const StoreShape &shape, const QDate &day)
{
    const QDir root(storesFolder());
    const QString name = storeName(shape);
    const QString folder = root.filePath(name + QLatin1Char('-') + day.toString(Qt::ISODate));
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("complete"))))
        return folder;
    const QString anyVersion = QStringLiteral("v*-%1-day%2-*").arg(shape.documents).arg(shape.dayDocuments);
    for (const QString &old : root.entryList({anyVersion}, QDir::Dirs))
        QDir(root.filePath(old)).removeRecursively();

    QElapsedTimer timer;
    timer.start();
    const QString building = folder + QStringLiteral(".building");
    QDir(building).removeRecursively();
    DemoStore::createEmpty(building);
    fill(building, folder, shape, day);
    if (!QDir().rename(building, folder))
        qFatal("poll store: cannot rename %s", qPrintable(building));
    QFile complete(QDir(folder).filePath(QStringLiteral("complete")));
    complete.open(QIODevice::WriteOnly);
    std::fprintf(stderr, "built %s in %.1f s\n", qPrintable(folder), double(timer.elapsed()) / 1000.0);
    return folder;
}

const QList<StoreShape> shapes = {
    {1000, 1}, {100000, 100}, {1000000, 1000}, // 0.1 % of the documents on the day
    {100000, 1}, {1000000, 1},                 // the day of the 1k store, with more history
};

QDate storeDay() { return QDate::currentDate(); }

struct OpenStore {
    Conexao conexao;
    QString lastOrder;   // the last open order of the day
    QString lastOrderEntry;
};

OpenStore &openStore(const StoreShape &shape)
{
    static QHash<QString, OpenStore *> open;
    const QString name = storeName(shape);
    if (OpenStore *s = open.value(name))
        return *s;
    auto *s = new OpenStore;
    s->conexao.setServer(DemoStore::serverFor(storeFor(shape, storeDay())));
    s->conexao.setDatabase(DemoStore::ownDatabase);
    s->conexao.open();
    const ResultSet order = s->conexao.query(QStringLiteral(
        "Select top 1 Ordem From M7_Real..Movimento Where Tipo_Operacao = 'VPC' and Efetivado_Financeiro = 0 Order by Ordem Desc"));
    s->lastOrder = order.text(0, QStringLiteral("Ordem"));
    s->lastOrderEntry = s->lastOrder; // entries carry their document's key
    open.insert(name, s);
    return *s;
}

enum class Poll { Busca1, Pendentes1, Impressos1, Probe1, Modelo2, Busca2, Produtos2, Impressos2, Probe2 };

QString statementOf(Poll poll, const OpenStore &store)
{
    const QDate day = storeDay();
    switch (poll) {
    case Poll::Busca1: return Guia1::buscarPedidosStatement(day);
    case Poll::Pendentes1: return Guia1::pendentesStatement(day);
    case Poll::Impressos1: return Guia1::impressosStatement(day, day);
    case Poll::Probe1: return Guia1::probeStatement(day);
    case Poll::Modelo2: return Guia2::templateStatement(QStringLiteral("1_2"));
    case Poll::Busca2: return Guia2::buscarPedidoStatement(QStringLiteral("1_2"), day);
    case Poll::Produtos2: return Guia2::produtosStatement(store.lastOrderEntry, store.lastOrder);
    case Poll::Impressos2: return Guia2::impressosStatement(day, day);
    case Poll::Probe2: return Guia2::probeStatement(day);
    }
    return {};
}

void poll(benchmark::State &state, Poll which)
{
    const StoreShape shape{state.range(0), state.range(1)};
    OpenStore &store = openStore(shape);
    const QString statement = statementOf(which, store);
    qint64 rows = 0;
    for (auto _ : state) {
        const ResultSet result = store.conexao.query(statement);
        rows = result.rowCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

// Counts what reaches the engine: the statements a console sends its
// server.
class CountingEngine : public SqlEngine {
public:
    explicit CountingEngine(std::unique_ptr<SqlEngine> inner) : m_inner(std::move(inner)) {}
    void open(const ConnectionSettings &settings) override { m_inner->open(settings); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    ResultSet run(const QString &batch) override
    {
        ++statements;
        return m_inner->run(batch);
    }
    void checkRead(const QString &statement) override { m_inner->checkRead(statement); }
    bool usableFromAnyThread() const override { return m_inner->usableFromAnyThread(); }
    void beginTransaction() override { m_inner->beginTransaction(); }
    void commit() override { m_inner->commit(); }
    void rollback() override { m_inner->rollback(); }

    static inline qint64 statements = 0;

private:
    std::unique_ptr<SqlEngine> m_inner;
};

class NoPrinting : public ReportPrinting {
public:
    PrintOutcome imprimir(const PrintRequest &) override { return PrintOutcome::printed(); }
};

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Both queues at rest on a store, their timers running as the window starts
// them, with the looks between searches (probe 1) or without (probe 0), for
// idleSeconds: the statements sent per minute and the process's CPU per
// minute. Nothing is left to print, as in poll stores.
constexpr int idleSeconds = 60;

void idle(benchmark::State &state)
{
    const StoreShape shape{state.range(0), qMax<qint64>(state.range(0) / 1000, 1)};
    const bool probe = state.range(1) != 0;
    const QString folder = storeFor(shape, storeDay());
    Conexao::setEngineFactory([](const ConnectionSettings &settings) -> std::unique_ptr<SqlEngine> {
        return std::make_unique<CountingEngine>(Conexao::createDefaultEngine(settings));
    });
    for (auto _ : state) {
        Conexao conexao;
        conexao.setServer(DemoStore::serverFor(folder));
        conexao.setDatabase(DemoStore::ownDatabase);
        conexao.open();
        ProgramState program;
        program.Impressora_Guia1 = program.Impressora_Guia2 = QStringLiteral("PDF:") + QDir(folder).filePath(QStringLiteral("Impressos"));
        NoPrinting printing;
        Guia1 guia1(conexao, program, printing);
        Guia2 guia2(conexao, program, printing);
        const QDate day = storeDay();
        guia1.DtGuia1RegPendentes = guia1.DtGuia1RegImpressos1 = guia1.DtGuia1RegImpressos2 = day;
        guia1.CBoxGuia1PrintAuto = true;
        guia2.DtGuia2RegPendentes = guia2.DtGuia2RegImpressos1 = guia2.DtGuia2RegImpressos2 = day;
        guia1.start();
        guia2.start();
        if (probe) {
            guia1.probe().start();
            guia2.probe().start();
        }
        // The first cycles settle the start (the lists' first fill, the
        // jobs of an earlier run); the count begins after them.
        QEventLoop settleLoop;
        QTimer::singleShot(10000, &settleLoop, &QEventLoop::quit);
        settleLoop.exec();

        const qint64 statementsBefore = CountingEngine::statements;
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(idleSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double minutes = double(clock.elapsed()) / 60000.0;
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);
        state.counters["statements_per_min"] = double(CountingEngine::statements - statementsBefore) / minutes;
        state.counters["cpu_s_per_min"] = (processCpuSeconds() - cpuBefore) / minutes;
        guia1.stop();
        guia2.stop();
    }
    Conexao::setEngineFactory({});
}

void registerPolls()
{
    const std::pair<const char *, Poll> polls[] = {
        {"guia1_busca", Poll::Busca1},       {"guia1_pendentes", Poll::Pendentes1},
        {"guia1_impressos", Poll::Impressos1}, {"guia2_modelo", Poll::Modelo2},
        {"guia2_busca", Poll::Busca2},       {"guia2_produtos", Poll::Produtos2},
        {"guia2_impressos", Poll::Impressos2}, {"guia1_sonda", Poll::Probe1},
        {"guia2_sonda", Poll::Probe2},
    };
    for (const auto &[name, which] : polls) {
        auto *b = benchmark::RegisterBenchmark(name, [which](benchmark::State &state) { poll(state, which); });
        b->ArgNames({"documents", "day"})->Unit(benchmark::kMicrosecond)->UseRealTime();
        for (const StoreShape &shape : shapes)
            b->Args({shape.documents, shape.dayDocuments});
    }
}

// A minute and more each: only with --bandeli_idle.
void registerIdle()
{
    benchmark::RegisterBenchmark("idle", idle)
        ->ArgNames({"documents", "probe"})
        ->Args({1000000, 0})
        ->Args({1000000, 1})
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    setLogEnabled(false);
    const QByteArray storeFlag = "--bandeli_store=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], storeFlag.constData(), size_t(storeFlag.size())) == 0) {
            const qint64 documents = QByteArray(argv[i] + storeFlag.size()).toLongLong();
            const StoreShape shape{documents, qMax<qint64>(documents / 1000, 1)};
            std::printf("%s\n", qPrintable(storeFor(shape, storeDay())));
            return 0;
        }
    }
    const QByteArray idleFlag = "--bandeli_idle";
    bool idleOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == idleFlag) {
            idleOnly = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    if (idleOnly)
        registerIdle();
    else
        registerPolls();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!idleOnly)
        for (const StoreShape &shape : shapes)
            openStore(shape);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
