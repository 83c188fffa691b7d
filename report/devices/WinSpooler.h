#pragma once

#include "util/Spooler.h"

#include <QString>

// What the Windows print spooler tells about a printer and about a job.
// Qt's print support hands a job to the spooler without looking at the
// printer's state, so a paused, offline or failed printer would swallow
// documents that the queue then marks printed; the state is read here
// before a document is made, and the job is looked up afterwards.
//
// The reasons are built from the spooler's status bits by functions that
// take the bits, so that every system can check them; only the spooler
// calls are Windows'.
namespace WinSpooler {

// The spooler's bits, as its headers define them.
namespace Status {
constexpr quint32 paused = 0x1;
constexpr quint32 error = 0x2;
constexpr quint32 pendingDeletion = 0x4;
constexpr quint32 paperJam = 0x8;
constexpr quint32 paperOut = 0x10;
constexpr quint32 offline = 0x80;
constexpr quint32 notAvailable = 0x1000;
constexpr quint32 userIntervention = 0x100000;
constexpr quint32 doorOpen = 0x400000;
constexpr quint32 serverUnknown = 0x800000;
}
namespace Attribute {
constexpr quint32 workOffline = 0x400; // "Usar impressora offline"
}
namespace JobStatus {
constexpr quint32 paused = 0x1;
constexpr quint32 error = 0x2;
constexpr quint32 deleting = 0x4;
constexpr quint32 spooling = 0x8;
constexpr quint32 printing = 0x10;
constexpr quint32 offline = 0x20;
constexpr quint32 paperOut = 0x40;
constexpr quint32 printed = 0x80;
constexpr quint32 deleted = 0x100;
constexpr quint32 blockedQueue = 0x200;
constexpr quint32 userIntervention = 0x400;
constexpr quint32 complete = 0x1000; // sent to the device
constexpr quint32 retained = 0x2000; // kept in the queue after printing
}

// Why a printer with these status and attribute bits keeps documents from
// printing (several reasons joined by "; "), or empty when it takes them.
QString printerProblem(quint32 status, quint32 attributes);
// Why a job with these status bits does not print, or empty.
QString jobProblem(quint32 status);
// The printer as the program's spooler seam tells it (see util/Spooler.h),
// from GetPrinter's status and attribute bits: paused is Paused; offline,
// not available, unknown to its server or set to be used offline is
// Offline; in error, out of paper, jammed, open or waiting for a person is
// Stopped; being removed refuses jobs. The reason is printerProblem's.
Spooler::Printer printerState(quint32 status, quint32 attributes);

// False with *reason when the spooler's state of the printer (GetPrinter,
// level 2) keeps documents from printing. True where the printer cannot be
// asked (and on other systems): the print itself then decides.
bool acceptsJobs(const QString &printerName, QString *reason);

// The spooler's job of this document name on the printer (the newest one),
// after the document was handed over: empty when the job prints, has
// printed or cannot be found (a fast printer has already finished it), a
// reason otherwise. The job stays in the spooler and prints when its cause
// is gone, so this is told, not undone.
QString handedJobProblem(const QString &printerName, const QString &documentName);

} // namespace WinSpooler
