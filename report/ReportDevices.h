#pragma once

#include "queue/ReportPrinting.h"
#include "RenderedDocument.h"

#include <QString>

// Where finished documents go. This base knows the one device that needs
// no print support: a printer name "PDF:<folder>" writes each print as a
// PDF file into that folder. The user-interface library adds the installed
// printers and the preview window.
class ReportDevices {
public:
    static inline const QString pdfPrefix = QStringLiteral("PDF:");

    virtual ~ReportDevices() = default;

    // Hands a complete document to the named printer.
    virtual PrintOutcome print(const RenderedDocument &doc, const QString &printerName, const QString &document);
    // Shows a complete document on the screen without blocking; printing
    // from there proposes the named printer.
    virtual PrintOutcome preview(const RenderedDocument &doc, const QString &document, const QString &printerName);

    static bool isPdfPrinter(const QString &printerName) { return printerName.startsWith(pdfPrefix, Qt::CaseInsensitive); }
    // The file written by the last PDF print (empty before the first).
    QString lastPdfPath() const { return m_lastPdfPath; }

protected:
    PrintOutcome printToPdfFolder(const RenderedDocument &doc, const QString &printerName, const QString &document);

private:
    QString m_lastPdfPath;
};
