#pragma once

#include "report/ReportDevices.h"

#include <QList>
#include <QPointer>

class PreviewWindow;
class QDateTime;
class Spooler;

// The devices of a workstation: the printers installed in the system
// (CUPS on Linux), reached through Qt's print support without a dialog,
// the preview window, and the PDF folders of the base.
//
// Where the workstation has a spooler that follows its jobs (CUPS on
// Linux, see util/Spooler.h), a print hands it the PDF the report engine
// wrote, as one job, after asking whether the printer prints at all: a
// paused, stopped or offline printer gets no job. The outcome then carries
// the job's id; the paper is out only when that job completes, which is
// the queues' to follow. On Windows the print goes through Qt's print
// support (the printer driver); the job it became is then found in the
// spooler by the document's name and followed in the same way
// (WinJobSpooler), and a print whose job cannot be found counts as done
// when the driver took it.
//
// A printer name that names no installed printer is a failure, never a
// print on some other printer; so is a job the spooler refuses. "Default"
// names the system's default printer when no printer has that name.
class PrinterDevices : public ReportDevices {
public:
    // Installs the workstation's spooler as the program's one, and the
    // workstation's printers as every preview's, when none is installed
    // yet.
    PrinterDevices();

    PrintOutcome print(const RenderedDocument &doc, const QString &printerName, const QString &document) override;
    // Opens a preview window that does not block and returns at once.
    PrintOutcome preview(const RenderedDocument &doc, const QString &document, const QString &printerName) override;

    // The preview windows still open, oldest first.
    QList<PreviewWindow *> openPreviews() const;

private:
    PrintOutcome printThroughSpooler(Spooler &spooler, const RenderedDocument &doc, const QString &printerName,
                                     const QString &document);
    // After a print through the driver: the outcome with the job it became,
    // when the spooler follows jobs and has it.
    static PrintOutcome followedJob(const QString &printerName, const QString &document, const QDateTime &started);

    QList<QPointer<PreviewWindow>> m_previews;
};
