#include "PrinterDevices.h"

#include "CupsQueue.h"
#include "WinSpooler.h"
#include "report/DocumentPainter.h"
#include "report/preview/PreviewWindow.h"

#include "util/Log.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

PrintOutcome PrinterDevices::print(const RenderedDocument &doc, const QString &printerName, const QString &document)
{
    if (isPdfPrinter(printerName))
        return ReportDevices::print(doc, printerName, document);
    if (printerName.trimmed().isEmpty())
        return {PrintOutcome::PrinterUnavailable, QStringLiteral("nenhuma impressora foi informada")};

    QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull() && printerName == QLatin1String("Default"))
        info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return {PrintOutcome::PrinterUnavailable,
                QStringLiteral("a impressora \"%1\" não está instalada neste computador").arg(printerName)};

    QString refusal;
    if (!CupsQueue::acceptsJobs(info.printerName(), &refusal))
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
    const QString jobProblem = WinSpooler::handedJobProblem(info.printerName(), document);
    if (!jobProblem.isEmpty())
        logLine(QStringLiteral("printer %1 holds the job of %2: %3").arg(info.printerName(), document, jobProblem));
    return PrintOutcome::printed();
}

PrintOutcome PrinterDevices::preview(const RenderedDocument &doc, const QString &document, const QString &printerName)
{
    auto *window = new PreviewWindow(doc, document, nullptr, printerName);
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
