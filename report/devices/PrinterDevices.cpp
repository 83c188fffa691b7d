#include "PrinterDevices.h"

#ifdef BANDELI_HAVE_CUPS
#include "CupsQueue.h"
#elif defined(Q_OS_WIN)
#include "WinJobSpooler.h"
#endif
#include "WinSpooler.h"
#include "report/DocumentPainter.h"
#include "report/PdfOutput.h"
#include "report/ReportError.h"
#include "report/preview/PreviewWindow.h"

#include "util/Log.h"
#include "util/Spooler.h"
#include "util/SpoolerThread.h"

#include <QCoreApplication>
#include <QDateTime>

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
// The Windows spooler as installed here takes no document (it has no PDF
// input); it follows the jobs the printer driver made. Any other installed
// spooler (CUPS, a test's) takes the document itself.
Spooler *driverJobFollower = nullptr;

bool followsDriverJobs(const Spooler *spooler) { return spooler && spooler == driverJobFollower; }
}

PrintOutcome PrinterDevices::print(const RenderedDocument &doc, const QString &printerName, const QString &document)
{
    if (isPdfPrinter(printerName))
        return ReportDevices::print(doc, printerName, document);
    if (printerName.trimmed().isEmpty())
        return {PrintOutcome::PrinterUnavailable, QStringLiteral("nenhuma impressora foi informada")};

    if (Spooler *spooler = Spooler::current(); spooler && !followsDriverJobs(spooler)) {
        // Asked of the spooler alone: Qt's printer list would read every
        // destination of the system for each print.
        QString name = printerName;
        if (name == QLatin1String("Default") && !spooler->printer(name).known)
            name = QPrinterInfo::defaultPrinter().printerName();
        return printThroughSpooler(*spooler, doc, name.isEmpty() ? printerName : name, document);
    }

    QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull() && printerName == QLatin1String("Default"))
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return {PrintOutcome::PrinterUnavailable,
                QStringLiteral("a impressora \"%1\" não está instalada neste computador").arg(printerName)};

    // Qt hands the job over without looking at the printer's state: a
    // paused or offline printer is caught here, before the job is made.
    QString refusal;
    if (!WinSpooler::acceptsJobs(info.printerName(), &refusal))
        return {PrintOutcome::PrinterUnavailable,
                QStringLiteral("o spooler recusou o trabalho para a impressora \"%1\": %2").arg(info.printerName(), refusal)};

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setFullPage(true); // the report's own margins are drawn in
    printer.setDocName(document);
    printer.setCreator(QStringLiteral("Bandeli"));
    printer.setCopyCount(doc.copies);
    printer.setDuplex(doc.duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    if (!DocumentPainter::setPageSize(printer, doc.pageSizeMm))
        logLine(QStringLiteral("printer %1 did not take a %2 x %3 mm page; it prints on its own paper")
                    .arg(info.printerName())
                    .arg(doc.pageSizeMm.width())
                    .arg(doc.pageSizeMm.height()));

    // The spooler stamps the job with its own clock; the program's clock
    // may be a test's.
    const QDateTime started = QDateTime::currentDateTimeUtc().addSecs(-1);
    QPainter painter;
    if (!painter.begin(&printer))
        return {PrintOutcome::PrinterUnavailable,
                QStringLiteral("a impressora \"%1\" recusou o trabalho").arg(info.printerName())};
    const bool painted = DocumentPainter::paintAll(painter, printer, doc);
    // Ending the painter hands the job to the spooler.
    const bool ended = painter.end();
    if (!painted || !ended || printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return {PrintOutcome::PrinterUnavailable,
                QStringLiteral("o spooler recusou o trabalho para a impressora \"%1\"").arg(info.printerName())};
    return followedJob(info.printerName(), document, started);
}

PrintOutcome PrinterDevices::followedJob(const QString &printerName, const QString &document, const QDateTime &started)
{
    PrintOutcome outcome = PrintOutcome::printed();
    Spooler *spooler = Spooler::current();
    if (!spooler || !followsDriverJobs(spooler)) {
        const QString jobProblem = WinSpooler::handedJobProblem(printerName, document);
        if (!jobProblem.isEmpty())
            logLine(QStringLiteral("printer %1 holds the job of %2: %3").arg(printerName, document, jobProblem));
        return outcome;
    }
    // The driver's job, found again by the document's name among the jobs
    // submitted since the print began; the queue follows it to its end, so
    // that a job deleted from the print queue is not counted as printed.
    const Spooler::Job job = spooler->findJob(printerName, document, started);
    if (job.id <= 0) {
        // Printed at once (or straight to the printer, without a job), or
        // the spooler did not answer: counted as printed, as the driver
        // took it.
        logLine(QStringLiteral("printer %1: no job of %2 in the spooler after the print; counted as printed")
                    .arg(printerName, document));
        return outcome;
    }
    if (!job.reason.isEmpty())
        logLine(QStringLiteral("printer %1 holds job %2 of %3: %4").arg(printerName).arg(job.id).arg(document, job.reason));
    outcome.jobId = job.id;
    outcome.jobPrinter = printerName;
    return outcome;
}

PrinterDevices::PrinterDevices()
{
    // The workstation's spooler, unless a test installed its own; asked
    // on a thread of its own, never on the window's.
#if defined(BANDELI_HAVE_CUPS)
    if (!Spooler::current()) {
        static SpoolerThread *const threaded = new SpoolerThread(CupsQueue::instance());
        Spooler::install(threaded);
        qAddPostRoutine([] { threaded->stop(); });
    }
#elif defined(Q_OS_WIN)
    if (!Spooler::current()) {
        static WinJobSpooler windows;
        static SpoolerThread *const threaded = new SpoolerThread(windows);
        driverJobFollower = threaded;
        Spooler::install(threaded);
        qAddPostRoutine([] { threaded->stop(); });
    }
#endif
    // A preview prints on the workstation's printers, wherever it was
    // opened (queue, explorer, designer).
    if (!PreviewWindow::hasDefaultPrintFunction())
        PreviewWindow::setDefaultPrintFunction(
            [](const RenderedDocument &doc, const QString &printerName, const QString &document) {
                return PrinterDevices().print(doc, printerName, document);
            });
}

PrintOutcome PrinterDevices::printThroughSpooler(Spooler &spooler, const RenderedDocument &doc, const QString &printerName,
                                                 const QString &document)
{
    const Spooler::Printer printer = spooler.printer(printerName);
    if (!printer.known)
        return {PrintOutcome::PrinterUnavailable,
                QStringLiteral("a impressora \"%1\" não está instalada neste computador").arg(printerName)};
    if (!printer.accepting)
        return {PrintOutcome::PrinterUnavailable,
                Spooler::troubleText(Spooler::Trouble::Refusing, printerName, printer.reason)};
    if (printer.stopped) {
        // A job sent now would wait in the spooler while the store thinks
        // it printed: the entry waits here instead, with what to do.
        const Spooler::Trouble trouble =
            printer.trouble == Spooler::Trouble::None ? Spooler::Trouble::Stopped : printer.trouble;
        PrintOutcome stopped{PrintOutcome::PrinterUnavailable,
                             Spooler::troubleText(trouble, printerName, printer.reason)};
        stopped.printerStopped = true;
        // The queue's line: the spooler's short word, or for a print system
        // that does not answer, that and what to do.
        stopped.printerState = trouble == Spooler::Trouble::NotAnswering
            ? QStringLiteral("o sistema de impressão não responde; reinicie o serviço de impressão ou o computador")
            : printer.reason;
        stopped.jobPrinter = printerName;
        return stopped;
    }

    Spooler::Document job;
    job.printer = printerName;
    job.title = document;
    job.pageSizeMm = doc.pageSizeMm;
    job.copies = doc.copies;
    job.duplex = doc.duplex;
    try {
        job.pdf = PdfOutput::toBytes(doc);
    } catch (const ReportError &error) {
        return {PrintOutcome::Failed, error.message()};
    }
    QString error;
    const int id = spooler.submit(job, &error);
    if (id <= 0)
        return {PrintOutcome::PrinterUnavailable,
                QStringLiteral("o spooler recusou o trabalho para a impressora \"%1\": %2").arg(printerName, error)};
    PrintOutcome outcome = PrintOutcome::printed();
    outcome.jobId = id;
    outcome.jobPrinter = printerName;
    return outcome;
}

PrintOutcome PrinterDevices::preview(const RenderedDocument &doc, const QString &document, const QString &printerName)
{
    auto *window = new PreviewWindow(doc, document, nullptr, printerName);
    // A preview counts as the print: the queue marks the entry at once.
    window->setRecordedBanner(PreviewWindow::recordedText);
    // Closed previews are forgotten, so a long day's list stays short.
    m_previews.removeAll(QPointer<PreviewWindow>());
    m_previews.append(window);
    window->showFitted();
    return PrintOutcome::printed();
}

QList<PreviewWindow *> PrinterDevices::openPreviews() const
{
    QList<PreviewWindow *> open;
    for (const QPointer<PreviewWindow> &window : m_previews)
        if (window)
            open.append(window.data());
    return open;
}
