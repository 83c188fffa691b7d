// How long the shipped sale receipt takes from template to PDF bytes, in
// process, on an embedded store: with the template loaded once and reused
// (the steady state), and loaded afresh for every print (what the print
// routine does), and the two halves of it apart: the layout with its
// queries, and the PDF writing; a receipt of 1000 lines; and the whole
// print, from Imprimir until the CUPS scheduler has accepted the job, on
// the set-up's "Bandeli_PDF" queue (skipped without it). With repetitions
// it reports the median; every run reports the process's peak resident
// memory (ru_maxrss, kB).
//
//   bandeli_bench_report --benchmark_repetitions=20 --benchmark_report_aggregates_only=true

#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "report/DocumentPainter.h"
#include "report/GlyphPdf.h"
#include "report/PdfOutput.h"
#include "report/PrintRoutine.h"
#include "report/devices/PrinterDevices.h"
#include "report/Report.h"
#include "report/ShippedTemplates.h"
#include "schema/TGerenciadorTabela.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>

#include <sys/resource.h>

namespace {
const QDateTime printTime(QDate(2026, 12, 12), QTime(10, 15));

// One store for the whole run: a sale of eight lines, as a busy counter's,
// and one of 1000 lines (quantities 1 to 1000 at R$ 2.167,75: 500.500
// units, R$ 1.084.958.875,00).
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
        itemId = ShippedTemplates::install(conexao).value(QStringLiteral("1_1"));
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
        DemoStore::addDocument(conexao, DemoStore::Document::settledSale(4712, printTime));
        conexao.startTransaction();
        for (int i = 1; i <= 1000; ++i) {
            DemoStore::Line line;
            line.Ordem = 4712000 + i;
            line.Ordem_Movimento = 4712;
            line.Numero_Linha = i;
            line.Descricao = QStringLiteral("Produto de exemplo número %1").arg(i);
            line.Quantidade = i;
            line.Preco_Unitario = 2167.75;
            DemoStore::addLine(conexao, line);
        }
        conexao.commit();
    }

    qint64 itemId = 0;
};

Store &store()
{
    static Store s;
    return s;
}

void loadReceipt(Report &report, const QString &sale = QStringLiteral("4711"))
{
    QString error;
    if (!report.loadFromBytes(ShippedTemplates::bytes(QStringLiteral("1_1")), &error)
        || !report.setParameter(QStringLiteral("Ordem_Registro"), sale, &error)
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

// The PDF writing alone by each writer: 0 what PdfOutput uses here
// (cairo in the Linux build), 1 the writer of our own (the Windows build's,
// where there is no cairo), 2 Qt's PDF writer (the Windows build's before).
void receiptPdfByWriter(benchmark::State &state)
{
    Report report;
    loadReceipt(report);
    const RenderedDocument doc = report.render(&store().conexao, printTime);
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray pdf;
        if (state.range(0) == 0) {
            pdf = PdfOutput::toBytes(doc);
        } else if (state.range(0) == 1) {
            pdf = GlyphPdf::toBytes(doc);
        } else {
            QBuffer buffer(&pdf);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setResolution(1200);
            DocumentPainter::setPageSize(writer, doc.pageSizeMm);
            QPainter painter(&writer);
            DocumentPainter::paintAll(painter, writer, doc);
        }
        bytes = pdf.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pdf_bytes"] = double(bytes);
}

void receiptOf1000LinesToPdf(benchmark::State &state)
{
    Report report;
    loadReceipt(report, QStringLiteral("4712"));
    qint64 pages = 0;
    for (auto _ : state) {
        const RenderedDocument doc = report.render(&store().conexao, printTime);
        const QByteArray pdf = PdfOutput::toBytes(doc);
        pages = doc.pages.size();
        benchmark::DoNotOptimize(pdf.constData());
    }
    state.counters["pages"] = double(pages);
    peakMemory(state);
}

// Imprimir as the queues call it, up to the job accepted by the scheduler:
// the template loaded, the receipt laid out and written as PDF by cairo,
// the printer's state asked and the PDF streamed to CUPS as one job; the
// routine reports Printed once the scheduler gave the job's id.
void receiptImprimirToCupsJobAccepted(benchmark::State &state)
{
    const QString queue = QStringLiteral("Bandeli_PDF");
    if (QPrinterInfo::printerInfo(queue).isNull()) {
        state.SkipWithError("no CUPS queue \"Bandeli_PDF\" (tools/start-printing.sh creates it)");
        return;
    }
    ScriptedDialogs dialogs;
    UserDialogs::install(&dialogs);
    Report report;
    PrinterDevices devices;
    PrintRoutine routine(store().conexao, report, devices);
    PrintRequest request;
    request.itemId = QString::number(store().itemId);
    request.ordemRegistro = QStringLiteral("4711");
    request.printer = queue;
    request.document = QStringLiteral("1_1-4711");
    for (auto _ : state) {
        const PrintOutcome outcome = routine.imprimir(request);
        if (outcome.status != PrintOutcome::Printed) {
            state.SkipWithError(qPrintable(outcome.reason));
            break;
        }
    }
    UserDialogs::install(nullptr);
    peakMemory(state);
}

// What a minimal QPrinter program does for the same page on the same
// queue: the receipt is laid out once beforehand (it only paints), then
// each iteration opens a QPrinter on the queue, paints the page and ends
// the painter, which hands the job to CUPS through Qt's print support.
void receiptQPrinterToCupsJobAccepted(benchmark::State &state)
{
    const QString queue = QStringLiteral("Bandeli_PDF");
    const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
    if (info.isNull()) {
        state.SkipWithError("no CUPS queue \"Bandeli_PDF\" (tools/start-printing.sh creates it)");
        return;
    }
    Report report;
    loadReceipt(report);
    const RenderedDocument doc = report.render(&store().conexao, printTime);
    for (auto _ : state) {
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setDocName(QStringLiteral("1_1-4711"));
        DocumentPainter::setPageSize(printer, doc.pageSizeMm);
        QPainter painter;
        if (!painter.begin(&printer)) {
            state.SkipWithError("the printer did not open");
            break;
        }
        DocumentPainter::paintAll(painter, printer, doc);
        painter.end();
    }
    peakMemory(state);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// The two above interleaved in one run, so that both meet the same load of
// the machine and the same scheduler: each iteration prints the receipt
// once through Imprimir and once through the minimal QPrinter program, and
// times the process's CPU around each. The medians and their ratio are
// counters (imprimir_cpu_ms, qprinter_cpu_ms, ratio).
void imprimirBesideQPrinter(benchmark::State &state)
{
    const QString queue = QStringLiteral("Bandeli_PDF");
    const QPrinterInfo info = QPrinterInfo::printerInfo(queue);
    if (info.isNull()) {
        state.SkipWithError("no CUPS queue \"Bandeli_PDF\" (tools/start-printing.sh creates it)");
        return;
    }
    ScriptedDialogs dialogs;
    UserDialogs::install(&dialogs);
    Report report;
    PrinterDevices devices;
    PrintRoutine routine(store().conexao, report, devices);
    PrintRequest request;
    request.itemId = QString::number(store().itemId);
    request.ordemRegistro = QStringLiteral("4711");
    request.printer = queue;
    request.document = QStringLiteral("1_1-4711");
    Report bare;
    loadReceipt(bare);
    const RenderedDocument doc = bare.render(&store().conexao, printTime);
    // One of each first: the first print of a program pays for what it
    // loads once.
    routine.imprimir(request);
    QList<double> imprimir;
    QList<double> qprinter;
    for (auto _ : state) {
        double before = processCpuSeconds();
        const PrintOutcome outcome = routine.imprimir(request);
        imprimir << processCpuSeconds() - before;
        if (outcome.status != PrintOutcome::Printed) {
            state.SkipWithError(qPrintable(outcome.reason));
            break;
        }
        before = processCpuSeconds();
        QPrinter printer(info, QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setDocName(QStringLiteral("1_1-4711"));
        DocumentPainter::setPageSize(printer, doc.pageSizeMm);
        QPainter painter;
        if (!painter.begin(&printer)) {
            state.SkipWithError("the printer did not open");
            break;
        }
        DocumentPainter::paintAll(painter, printer, doc);
        painter.end();
        qprinter << processCpuSeconds() - before;
    }
    const double mine = medianOf(imprimir);
    const double theirs = medianOf(qprinter);
    state.counters["imprimir_cpu_ms"] = mine * 1000.0;
    state.counters["qprinter_cpu_ms"] = theirs * 1000.0;
    state.counters["ratio"] = theirs > 0 ? mine / theirs : 0.0;
    UserDialogs::install(nullptr);
}

BENCHMARK(receiptLayoutOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(receiptPdfOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(receiptPdfByWriter)->ArgName("writer")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(receiptToPdfTemplateLoadedOnce)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(receiptToPdfTemplateLoadedEachTime)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(receiptOf1000LinesToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();
// Every iteration is a real job on the queue: few of them. CPU time is the
// whole process's: the routine lays out on a worker thread.
BENCHMARK(receiptImprimirToCupsJobAccepted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(10);
BENCHMARK(receiptQPrinterToCupsJobAccepted)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(10);
BENCHMARK(imprimirBesideQPrinter)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts and printers need the application
    setLogEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    store();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
