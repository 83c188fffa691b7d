// How long the shipped sale receipt takes from template to PDF bytes, in
// process, on an embedded store: with the template loaded once and reused
// (the steady state), and loaded afresh for every print (what the print
// routine does), and the two halves of it apart: the layout with its
// queries, and the PDF writing. With repetitions it reports the median;
// every run reports the process's peak resident memory (ru_maxrss, kB).
//
//   bandeli_bench_report --benchmark_repetitions=20 --benchmark_report_aggregates_only=true

#include "connection/Conexao.h"
#include "queue/DemoStore.h"
#include "report/PdfOutput.h"
#include "report/Report.h"
#include "report/ShippedTemplates.h"
#include "schema/TGerenciadorTabela.h"
#include "util/Log.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {
const QDateTime printTime(QDate(2026, 12, 12), QTime(10, 15));

// One store for the whole run: a sale of eight lines, as a busy counter's.
struct Store {
    QTemporaryDir dir;
    Conexao conexao;

    Store()
    {
        const QString folder = dir.filePath(QStringLiteral("store"));
        DemoStore::createEmpty(folder);
        conexao.setServer(DemoStore::serverFor(folder));
        conexao.open();
        TGerenciadorTabela(&conexao).CriarTabelaReportBuild();
        ShippedTemplates::install(conexao);
        DemoStore::addPeople(conexao, {1});
        DemoStore::addDocument(conexao, DemoStore::Document::settledSale(4711, printTime));
        for (int i = 1; i <= 8; ++i) {
            DemoStore::Line line;
            line.Ordem = 4711000 + i;
            line.Ordem_Movimento = 4711;
            line.Numero_Linha = i;
            line.Descricao = QStringLiteral("Produto de exemplo número %1").arg(i);
            line.Quantidade = i;
            line.Preco_Unitario = 3.25 * i;
            DemoStore::addLine(conexao, line);
        }
    }
};

Store &store()
{
    static Store s;
    return s;
}

void loadReceipt(Report &report)
{
    QString error;
    if (!report.loadFromBytes(ShippedTemplates::bytes(QStringLiteral("1_1")), &error)
        || !report.setParameter(QStringLiteral("Ordem_Registro"), QStringLiteral("4711"), &error)
        || !report.setParameter(QStringLiteral("Reimpressao"), false, &error))
        qFatal("%s", qPrintable(error));
}

void peakMemory(benchmark::State &state)
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kB"] = benchmark::Counter(double(usage.ru_maxrss), benchmark::Counter::kAvgThreads);
}

void receiptToPdfTemplateLoadedOnce(benchmark::State &state)
{
    Report report;
    loadReceipt(report);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray pdf = PdfOutput::toBytes(report.render(&store().conexao, printTime));
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_bytes"] = double(bytes);
    peakMemory(state);
}

void receiptToPdfTemplateLoadedEachTime(benchmark::State &state)
{
    Report report;
    for (auto _ : state) {
        loadReceipt(report);
        const QByteArray pdf = PdfOutput::toBytes(report.render(&store().conexao, printTime));
        benchmark::DoNotOptimize(pdf.constData());
    }
    peakMemory(state);
}
}

// The halves: data views and layout only, then PDF writing only.
void receiptLayoutOnly(benchmark::State &state)
{
    Report report;
    loadReceipt(report);
    for (auto _ : state) {
        RenderedDocument doc = report.render(&store().conexao, printTime);
        benchmark::DoNotOptimize(doc.pages.size());
    }
}

void receiptPdfOnly(benchmark::State &state)
{
    Report report;
    loadReceipt(report);
    const RenderedDocument doc = report.render(&store().conexao, printTime);
    for (auto _ : state) {
        const QByteArray pdf = PdfOutput::toBytes(doc);
        benchmark::DoNotOptimize(pdf.constData());
    }
}

BENCHMARK(receiptLayoutOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(receiptPdfOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(receiptToPdfTemplateLoadedOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(receiptToPdfTemplateLoadedEachTime)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts need the GUI application
    setLogEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    store();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
