// Queue 1 on a busy day, with the real print routine writing the shipped
// sale receipt as PDF files, on an embedded store, with the queue's own
// timers running in an event loop as in the program:
//
// - burst: 500 sales settled at once (three lines each); from the first
//   search that sees them until the 500th PDF is in the folder.
// - settlementToPdf: one sale settled at a random moment of the timers'
//   cycle with nothing else pending, until its PDF is in the folder; the
//   median and the longest of the samples are counters.
//
// - saleEvery2s: one sale settled every 2 s for a minute, as at a busy
//   counter, without (probe 0) and with (probe 1) the looks between
//   searches; each sale is timed from its commit until its own PDF is in
//   the folder, and the median and the longest are counters.
//
//   bandeli_bench_burst --benchmark_counters_tabular=true
//
// Built as bandeli_bench_wire (with the suites' loopback server), saleEvery2s
// runs on the SQL Server path instead: the console's connection and the
// ERP's writes cross the wire.

#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "queue/Guia1.h"
#include "queue/ProgramState.h"
#include "report/PrintRoutine.h"
#include "report/Report.h"
#include "report/ShippedTemplates.h"
#include "report/devices/PrinterDevices.h"
#include "schema/TGerenciadorTabela.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/UserDialogs.h"
#ifdef BANDELI_BENCH_WIRE
#include "WirePeer.h"
#endif

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <sys/resource.h>

namespace {
constexpr int burstSales = 500;
constexpr int linesPerSale = 3;
// How long the burst may take before the run gives up (the aim is 60 s).
constexpr int burstGiveUpMs = 15 * 60 * 1000;

#ifndef BANDELI_BENCH_WIRE
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
#endif

// A store with the shipped templates, queue 1 printing to a PDF folder,
// its search and list timers switched on as the window does.
class Console {
public:
    Console()
    {
        const QString store = m_dir.filePath(QStringLiteral("store"));
        m_pdfFolder = m_dir.filePath(QStringLiteral("Impressos"));
        QDir().mkpath(m_pdfFolder);
        DemoStore::createEmpty(store);
        conexao.setServer(DemoStore::serverFor(store));
#ifdef BANDELI_BENCH_WIRE
        // The SQL Server path: the ODBC engine, FreeTDS and the wire to a
        // loopback server that runs the statements on the store's files.
        // The ERP writes its sales through a session of its own.
        m_wire = std::make_unique<WirePeer>(store);
        conexao.settings() = m_wire->settings();
        m_erp.settings() = m_wire->settings();
        m_erp.open();
#endif
        conexao.open();
        TGerenciadorTabela upkeep(&conexao);
        upkeep.CriarTabelaReportBuild();
        upkeep.CriarTabelaTrabalhos();
        const QHash<QString, qint64> items = ShippedTemplates::install(conexao);
        DemoStore::addTemplate(conexao, QStringLiteral("1_1"), items.value(QStringLiteral("1_1")));
        DemoStore::addPeople(conexao, {1});
        state.Impressora_Guia1 = QStringLiteral("PDF:") + m_pdfFolder;

        guia = std::make_unique<Guia1>(conexao, state, routine);
        const QDate today = Clock::current().today();
        guia->DtGuia1RegPendentes = guia->DtGuia1RegImpressos1 = guia->DtGuia1RegImpressos2 = today;
        guia->CBoxGuia1PrintAuto = true;
        guia->start();
    }
    ~Console()
    {
        guia.reset();
        conexao.close();
#ifdef BANDELI_BENCH_WIRE
        m_erp.close();
#endif
    }

    // Sales settled now, each with its lines, written in one go as the ERP
    // would commit them (through a session of its own on the wire).
    void settle(qint64 first, int count)
    {
        Conexao &erp = writer();
        const QDateTime now = Clock::current().now();
        erp.startTransaction();
        for (qint64 ordem = first; ordem < first + count; ++ordem) {
            DemoStore::Document sale = DemoStore::Document::settledSale(ordem, now);
            sale.Sequencia = ordem;
            DemoStore::addDocument(erp, sale);
            for (int i = 1; i <= linesPerSale; ++i) {
                DemoStore::Line line;
                line.Ordem = ordem * 10 + i;
                line.Ordem_Movimento = ordem;
                line.Numero_Linha = i;
                line.Descricao = QStringLiteral("Produto de exemplo %1").arg(i);
                line.Quantidade = i;
                line.Preco_Unitario = 4.5 * i;
                DemoStore::addLine(erp, line);
            }
        }
        erp.commit();
    }

    Conexao &writer()
    {
#ifdef BANDELI_BENCH_WIRE
        return m_erp;
#else
        return conexao;
#endif
    }

    qsizetype pdfCount() const { return pdfNames().size(); }
    QStringList pdfNames() const { return QDir(m_pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files); }

    // Runs the event loop until `count` PDFs are in the folder or the time
    // is up; the milliseconds it took, -1 when it gave up.
    qint64 runUntilPdfs(qsizetype count, int giveUpMs)
    {
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer check;
        check.setInterval(5);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            if (pdfCount() >= count || clock.elapsed() > giveUpMs)
                loop.quit();
        });
        check.start();
        loop.exec();
        return pdfCount() >= count ? clock.elapsed() : -1;
    }

    void runFor(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    Conexao conexao;
    ProgramState state;
    Report report;
    PrinterDevices devices;
    PrintRoutine routine{conexao, report, devices};
    std::unique_ptr<Guia1> guia;

private:
    QTemporaryDir m_dir;
    QString m_pdfFolder;
#ifdef BANDELI_BENCH_WIRE
    std::unique_ptr<WirePeer> m_wire;
    Conexao m_erp;
#endif
};

#ifndef BANDELI_BENCH_WIRE
void burst(benchmark::State &state)
{
    ScriptedDialogs dialogs;
    UserDialogs::install(&dialogs);
    for (auto _ : state) {
        Console console;
        console.settle(1, burstSales);
        // The window's timers have been running a while: the burst lands
        // anywhere in their cycle. The first search that sees it starts
        // the count.
        console.runFor(3000);
        const double cpuBefore = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        console.guia->TimeGuia1Buscar_PedTimer();
        const qint64 ms = console.runUntilPdfs(burstSales, burstGiveUpMs);
        const qint64 elapsed = clock.elapsed();
        state.SetIterationTime(double(elapsed) / 1000.0);
        state.counters["printed"] = double(console.pdfCount());
        state.counters["all_printed_s"] = ms < 0 ? -1.0 : double(ms) / 1000.0;
        state.counters["cpu_s"] = processCpuSeconds() - cpuBefore;
        state.counters["ms_per_receipt"] = double(elapsed) / double(std::max<qsizetype>(console.pdfCount(), 1));
        if (!dialogs.messages.isEmpty())
            state.SkipWithError(qPrintable(dialogs.messages.join(QLatin1Char('\n'))));
    }
    UserDialogs::install(nullptr);
}

void settlementToPdf(benchmark::State &state)
{
    ScriptedDialogs dialogs;
    UserDialogs::install(&dialogs);
    Console console;
    console.runFor(1000);
    QRandomGenerator random(22);
    QList<double> seconds;
    qint64 ordem = 1;
    for (auto _ : state) {
        // Anywhere in the search's and the list's cycles.
        console.runFor(int(random.bounded(8000)));
        const qsizetype before = console.pdfCount();
        console.settle(ordem++, 1);
        const qint64 ms = console.runUntilPdfs(before + 1, 60000);
        if (ms < 0) {
            state.SkipWithError("the sale was not printed within a minute");
            break;
        }
        seconds << double(ms) / 1000.0;
        state.SetIterationTime(double(ms) / 1000.0);
    }
    if (!seconds.isEmpty()) {
        std::sort(seconds.begin(), seconds.end());
        state.counters["median_s"] = seconds.at(seconds.size() / 2);
        state.counters["max_s"] = seconds.last();
    }
    UserDialogs::install(nullptr);
}
#endif

// The sale a PDF of queue 1 was written for: its file is named after the
// print's title, which ends with the entry's code and the sale's key.
qint64 saleOfPdf(const QString &name)
{
    static const QRegularExpression sale(QStringLiteral("1_1\\D+(\\d+)\\D*\\.pdf$"));
    const QRegularExpressionMatch match = sale.match(name);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

constexpr int salesApartMs = 2000;
constexpr int salesInARun = 30;

void saleEvery2s(benchmark::State &state)
{
    ScriptedDialogs dialogs;
    UserDialogs::install(&dialogs);
    const bool probe = state.range(0) != 0;
    for (auto _ : state) {
        Console console;
        if (probe)
            console.guia->probe().start();
        console.runFor(3000);

        QElapsedTimer clock;
        clock.start();
        QHash<qint64, qint64> settledAt; // sale -> ms
        QHash<qint64, qint64> printedAt;
        QSet<QString> seen;
        qint64 next = 1;
        QEventLoop loop;
        QTimer check;
        check.setInterval(2);
        QObject::connect(&check, &QTimer::timeout, &loop, [&] {
            for (const QString &name : console.pdfNames()) {
                if (seen.contains(name))
                    continue;
                seen.insert(name);
                const qint64 sale = saleOfPdf(name);
                if (sale > 0 && !printedAt.contains(sale))
                    printedAt.insert(sale, clock.elapsed());
            }
            if (next <= salesInARun && clock.elapsed() >= (next - 1) * salesApartMs) {
                console.settle(next, 1);
                settledAt.insert(next, clock.elapsed());
                ++next;
            }
            if ((next > salesInARun && printedAt.size() >= salesInARun) || clock.elapsed() > 5 * 60 * 1000)
                loop.quit();
        });
        check.start();
        loop.exec();
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);

        QList<double> seconds;
        for (auto it = settledAt.cbegin(); it != settledAt.cend(); ++it)
            if (printedAt.contains(it.key()))
                seconds << double(printedAt.value(it.key()) - it.value()) / 1000.0;
        std::sort(seconds.begin(), seconds.end());
        state.counters["printed"] = double(seconds.size());
        if (!seconds.isEmpty()) {
            state.counters["median_s"] = seconds.at(seconds.size() / 2);
            state.counters["max_s"] = seconds.last();
        }
        if (seconds.size() < salesInARun)
            state.SkipWithError("not every sale was printed within five minutes");
    }
    UserDialogs::install(nullptr);
}
}

#ifndef BANDELI_BENCH_WIRE
BENCHMARK(burst)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);
BENCHMARK(settlementToPdf)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(9);
#endif
BENCHMARK(saleEvery2s)->ArgName("probe")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts need the application
    setLogEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
