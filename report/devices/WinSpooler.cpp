/*
 * Turns the spooler's status and attribute bits into reason texts and into a Spooler::Printer,
 * using functions that only take bits, and on Windows also asks the spooler itself. acceptsJobs
 * reads a printer's level-2 record and hands its bits to printerProblem. handedJobProblem lists
 * the printer's jobs and hands one job's bits to jobProblem. Each spooler call is made twice:
 * first to learn the buffer size, then to fill the buffer. Where the printer cannot be opened or
 * asked, both answer as if nothing were wrong, and on other systems they always do.
 */
#include "WinSpooler.h"

#include <QStringList>

#include <initializer_list>

#if defined(Q_OS_WIN)
#include "WinPrinterHandle.h"

#include <vector>
#endif

namespace WinSpooler {

namespace {
// One row of a reason table: a bit, and the text it adds when that bit is set.
struct Bit {
    quint32 bit;
    const char16_t *reason;
};

// Walks the table in its own order, not in bit order, and keeps each text once. So notAvailable
// and serverUnknown both set give a single "não está disponível". No matching bits give an empty
// string.
QString reasonsOf(quint32 bits, std::initializer_list<Bit> table)
{
    QStringList reasons;
    for (const Bit &entry : table) {
        const QString reason = QString::fromUtf16(entry.reason);
        if ((bits & entry.bit) && !reasons.contains(reason))
            reasons << reason;
    }
    return reasons.join(QStringLiteral("; "));
}
}

QString printerProblem(quint32 status, quint32 attributes)
{
    QString problem = reasonsOf(status, {
        {Status::paused, u"a impressora está pausada"},
        {Status::offline, u"a impressora está offline"},
        {Status::notAvailable, u"a impressora não está disponível"},
        {Status::serverUnknown, u"a impressora não está disponível"},
        {Status::pendingDeletion, u"a impressora está sendo removida"},
        {Status::paperOut, u"a impressora está sem papel"},
        {Status::paperJam, u"o papel atolou na impressora"},
        {Status::doorOpen, u"a tampa da impressora está aberta"},
        {Status::userIntervention, u"a impressora precisa de atenção"},
        {Status::error, u"a impressora está com erro"},
    });
    // The work-offline attribute adds its own reason only when the offline status bit is not set,
    // so an offline printer is not reported twice. For example, status paused with attribute
    // workOffline gives "a impressora está pausada; a impressora está configurada para usar
    // offline".
    if ((attributes & Attribute::workOffline) && !(status & Status::offline))
        problem = problem.isEmpty() ? QStringLiteral("a impressora está configurada para usar offline")
                                    : problem + QStringLiteral("; a impressora está configurada para usar offline");
    return problem;
}

QString jobProblem(quint32 status)
{
    // A printed or deleted job has no problem even if error bits are still set. Bits without a
    // table row (spooling, printing, complete, retained) also give an empty string.
    if (status & (JobStatus::printed | JobStatus::deleted))
        return QString();
    return reasonsOf(status, {
        {JobStatus::paused, u"o trabalho está pausado"},
        {JobStatus::offline, u"a impressora está offline"},
        {JobStatus::paperOut, u"a impressora está sem papel"},
        {JobStatus::userIntervention, u"a impressora precisa de atenção"},
        {JobStatus::blockedQueue, u"a fila da impressora está bloqueada"},
        {JobStatus::deleting, u"o trabalho está sendo excluído"},
        {JobStatus::error, u"o trabalho está com erro"},
    });
}

Spooler::Printer printerState(quint32 status, quint32 attributes)
{
    Spooler::Printer printer;
    printer.known = true;
    // Only a printer being removed refuses jobs; every other state still takes them and is only
    // marked stopped.
    printer.accepting = !(status & Status::pendingDeletion);
    const bool offline = (status & (Status::offline | Status::notAvailable | Status::serverUnknown))
        || (attributes & Attribute::workOffline);
    const bool halted =
        status & (Status::error | Status::paperOut | Status::paperJam | Status::doorOpen | Status::userIntervention);
    // Example: status paused | paperOut gives stopped true and trouble Paused, because the chain
    // below checks paused before halted. With no bits set, trouble keeps Spooler::Printer's own
    // default.
    printer.stopped = (status & Status::paused) || offline || halted;
    // As on every spooler: refusing first, then the cause the store can
    // act on (a paused queue is resumed in the panel).
    if (!printer.accepting)
        printer.trouble = Spooler::Trouble::Refusing;
    else if (status & Status::paused)
        printer.trouble = Spooler::Trouble::Paused;
    else if (offline)
        printer.trouble = Spooler::Trouble::Offline;
    else if (halted)
        printer.trouble = Spooler::Trouble::Stopped;
    printer.reason = printerProblem(status, attributes);
    // message carries the same text as reason.
    printer.message = printer.reason;
    return printer;
}

#if defined(Q_OS_WIN)

bool acceptsJobs(const QString &printerName, QString *reason)
{
    const PrinterHandle printer(printerName);
    // A printer that cannot be opened is let through.
    if (!printer.handle())
        return true;
    DWORD needed = 0;
    // Size query: with no buffer the call only fills needed. The level-2 record and the strings it
    // points to share the one byte buffer allocated below.
    GetPrinterW(printer.handle(), 2, nullptr, 0, &needed);
    if (needed == 0)
        return true;
    std::vector<BYTE> buffer(needed);
    // A failed second call is also let through, as is a record whose bits give no problem.
    if (!GetPrinterW(printer.handle(), 2, buffer.data(), needed, &needed))
        return true;
    const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data());
    const QString problem = printerProblem(info->Status, info->Attributes);
    if (problem.isEmpty())
        return true;
    if (reason)
        *reason = problem;
    return false;
}

QString handedJobProblem(const QString &printerName, const QString &documentName)
{
    const PrinterHandle printer(printerName);
    if (!printer.handle())
        return QString();
    DWORD needed = 0;
    DWORD count = 0;
    // Lists jobs at level 1 from the first job on; this first call only measures, and needed of
    // zero means there is nothing to read.
    EnumJobsW(printer.handle(), 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
    if (needed == 0)
        return QString();
    std::vector<BYTE> buffer(needed);
    if (!EnumJobsW(printer.handle(), 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count))
        return QString();
    const auto *jobs = reinterpret_cast<const JOB_INFO_1W *>(buffer.data());
    const JOB_INFO_1W *newest = nullptr;
    // Compares whole document names and skips jobs with no name. Of several matches, the one with
    // the highest JobId is taken.
    for (DWORD i = 0; i < count; ++i) {
        if (jobs[i].pDocument && QString::fromWCharArray(jobs[i].pDocument) == documentName
            && (!newest || jobs[i].JobId > newest->JobId))
            newest = &jobs[i];
    }
    return newest ? jobProblem(newest->Status) : QString();
}

#else

// On other systems the printer always accepts, and no job problem is ever found.
bool acceptsJobs(const QString &, QString *) { return true; }
QString handedJobProblem(const QString &, const QString &) { return QString(); }

#endif

} // namespace WinSpooler
