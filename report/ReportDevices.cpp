/*
 * Sends a finished document to a named printer. Only names that start with the PDF prefix (in any
 * case, so "pdf:" also counts) are served here, by writing a PDF file into the folder named after
 * the prefix. Every other name comes back as an unavailable printer. Preview always fails.
 */
#include "ReportDevices.h"

#include "PdfOutput.h"
#include "ReportError.h"

#include "util/Clock.h"

PrintOutcome ReportDevices::print(const RenderedDocument &doc, const QString &printerName, const QString &document)
{
    if (isPdfPrinter(printerName))
        return printToPdfFolder(doc, printerName, document);
    return {PrintOutcome::PrinterUnavailable,
            QStringLiteral("a impressora \"%1\" não pode ser usada: este programa foi montado sem suporte a impressoras")
                .arg(printerName)};
}

PrintOutcome ReportDevices::preview(const RenderedDocument &, const QString &, const QString &)
{
    return {PrintOutcome::Failed, QStringLiteral("a visualização em tela não está disponível")};
}

PrintOutcome ReportDevices::printToPdfFolder(const RenderedDocument &doc, const QString &printerName,
                                             const QString &document)
{
    try {
        // The folder is the name without its prefix: "PDF:C:/out" gives "C:/out". m_lastPdfPath
        // changes only when the write succeeds.
        m_lastPdfPath = PdfOutput::writeToFolder(doc, printerName.mid(pdfPrefix.size()), document, Clock::current().now());
    } catch (const ReportError &error) {
        // A folder that cannot be written is, to the queue, a printer
        // that is not there: the entry waits for it.
        return {PrintOutcome::PrinterUnavailable, error.message()};
    }
    return PrintOutcome::printed();
}
