#pragma once

#include "report/ReportDevices.h"

#include <QList>
#include <QPointer>

class PreviewWindow;

// The devices of a workstation: the printers installed in the system
// (CUPS on Linux), reached through Qt's print support without a dialog,
// the preview window, and the PDF folders of the base.
//
// A printer name that names no installed printer is a failure, never a
// print on some other printer; so is a job the spooler refuses. "Default"
// names the system's default printer when no printer has that name.
class PrinterDevices : public ReportDevices {
public:
    PrintOutcome print(const RenderedDocument &doc, const QString &printerName, const QString &document) override;
    // Opens a preview window that does not block and returns at once.
    PrintOutcome preview(const RenderedDocument &doc, const QString &document, const QString &printerName) override;

    // The preview windows still open, oldest first.
    QList<PreviewWindow *> openPreviews() const;

private:
    QList<QPointer<PreviewWindow>> m_previews;
};
