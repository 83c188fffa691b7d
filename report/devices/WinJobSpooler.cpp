#include "WinJobSpooler.h"

#include "WinPrinterHandle.h"
#include "WinSpooler.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace {
using WinSpooler::PrinterHandle;

QString systemWords(DWORD error) { return qt_error_string(int(error)).trimmed(); }

QDateTime utc(const SYSTEMTIME &time)
{
    return QDateTime(QDate(time.wYear, time.wMonth, time.wDay),
                     QTime(time.wHour, time.wMinute, time.wSecond, time.wMilliseconds), Qt::UTC);
}

// GetPrinter, level 2; nothing with *error set when the spooler did not say.
std::optional<Spooler::Printer> readPrinter(HANDLE handle, DWORD *error)
{
    DWORD needed = 0;
    GetPrinterW(handle, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !GetPrinterW(handle, 2, buffer.data(), needed, &needed)) {
        *error = GetLastError();
        return std::nullopt;
    }
    const auto *info = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data());
    return WinSpooler::printerState(info->Status, info->Attributes);
}

// Whether the printer keeps jobs from printing now. One that cannot be
// read counts as printing: doubt must not turn into a cancel.
bool printerBlocked(HANDLE handle)
{
    DWORD error = 0;
    const std::optional<Spooler::Printer> printer = readPrinter(handle, &error);
    return printer && !printer->reason.isEmpty();
}

WinSpooler::JobLook lookAt(const JOB_INFO_1W &job, bool blocked)
{
    return {quint32(job.Status), int(job.PagesPrinted), int(job.TotalPages), blocked};
}

QString documentOf(const JOB_INFO_1W &job)
{
    return job.pDocument ? QString::fromWCharArray(job.pDocument) : QString();
}

// A printer the spooler has but cannot reach (a shared printer whose
// server is down, a spooler service that refuses): a job would only wait.
Spooler::Printer unreachable(DWORD error)
{
    Spooler::Printer printer;
    printer.known = true;
    printer.stopped = true;
    printer.trouble = Spooler::Trouble::NotResponding;
    printer.reason = systemWords(error);
    printer.message = printer.reason;
    return printer;
}
}

Spooler::Printer WinJobSpooler::printer(const QString &name)
{
    const PrinterHandle handle(name);
    if (!handle.handle())
        return handle.error() == ERROR_INVALID_PRINTER_NAME ? Printer{} : unreachable(handle.error());
    DWORD error = 0;
    if (const std::optional<Printer> known = readPrinter(handle.handle(), &error))
        return *known;
    return unreachable(error);
}

int WinJobSpooler::submit(const Document &document, QString *error)
{
    if (error)
        *error = QStringLiteral("o spooler do Windows recebe documentos pelo driver da impressora \"%1\"").arg(document.printer);
    return 0;
}

Spooler::Job WinJobSpooler::job(const QString &printer, int id)
{
    forgetOld();
    const Key key{printer.toLower(), id};
    const auto known = m_jobs.find(key);
    if (known != m_jobs.end() && known->trail.finished())
        return answer(id, *known);

    Job unknown;
    unknown.id = id;
    const PrinterHandle handle(printer);
    if (!handle.handle()) {
        if (handle.error() == ERROR_INVALID_PRINTER_NAME) {
            // The printer was removed, and its jobs with it.
            m_jobs.remove(key);
            return Job{};
        }
        unknown.reason = notAnswering(systemWords(handle.error())).reason;
        return unknown;
    }
    DWORD needed = 0;
    DWORD error = 0;
    if (!GetJobW(handle.handle(), DWORD(id), 1, nullptr, 0, &needed) && needed == 0)
        error = GetLastError(); // ERROR_INVALID_PARAMETER: no such job (any more)
    std::vector<BYTE> buffer(needed);
    const bool got = needed > 0 && GetJobW(handle.handle(), DWORD(id), 1, buffer.data(), needed, &needed);
    if (!got && error == 0)
        error = GetLastError();
    const auto *info = got ? reinterpret_cast<const JOB_INFO_1W *>(buffer.data()) : nullptr;
    // Job ids start again when the spooler service restarts: a job of
    // that id with another document is another job.
    const bool ours = info && (known == m_jobs.end() || documentOf(*info) == known->title);
    if (!got && error != ERROR_INVALID_PARAMETER) {
        unknown.reason = notAnswering(systemWords(error)).reason;
        return unknown;
    }
    if (!ours) {
        if (known == m_jobs.end())
            return Job{}; // gone before this run ever saw it
        known->trail.gone(printerBlocked(handle.handle()));
        return answer(id, *known);
    }
    const bool blocked = printerBlocked(handle.handle());
    if (known == m_jobs.end()) {
        // A job of an earlier run, still in the spooler: followed from now.
        Followed followed;
        followed.title = documentOf(*info);
        followed.trail.seen(lookAt(*info, blocked));
        return answer(id, *m_jobs.insert(key, followed));
    }
    known->trail.seen(lookAt(*info, blocked));
    return answer(id, *known);
}

Spooler::Job WinJobSpooler::findJob(const QString &printer, const QString &title, const QDateTime &since)
{
    forgetOld();
    const PrinterHandle handle(printer);
    if (!handle.handle())
        return Job{};
    // The list may grow between asking its size and reading it.
    std::vector<BYTE> buffer;
    DWORD count = 0;
    bool got = false;
    for (int attempt = 0; attempt < 3 && !got; ++attempt) {
        DWORD needed = 0;
        EnumJobsW(handle.handle(), 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count);
        if (needed == 0)
            return Job{};
        buffer.resize(needed);
        got = EnumJobsW(handle.handle(), 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count);
    }
    if (!got)
        return Job{};
    const auto *jobs = reinterpret_cast<const JOB_INFO_1W *>(buffer.data());
    const JOB_INFO_1W *newest = nullptr;
    for (DWORD i = 0; i < count; ++i) {
        if (documentOf(jobs[i]) != title || utc(jobs[i].Submitted) < since)
            continue;
        if (!newest || utc(jobs[i].Submitted) > utc(newest->Submitted)
            || (utc(jobs[i].Submitted) == utc(newest->Submitted) && jobs[i].JobId > newest->JobId))
            newest = &jobs[i];
    }
    if (!newest)
        return Job{};
    const int id = int(newest->JobId);
    Followed followed;
    followed.title = title;
    followed.trail.seen(lookAt(*newest, printerBlocked(handle.handle())));
    Job found = answer(id, *m_jobs.insert({printer.toLower(), id}, followed));
    found.created = utc(newest->Submitted);
    return found;
}

Spooler::Job WinJobSpooler::answer(int id, Followed &followed)
{
    Job job;
    job.id = id;
    job.title = followed.title;
    job.state = followed.trail.state();
    job.reason = followed.trail.reason();
    if (followed.trail.finished() && !followed.finishedAt.isValid())
        followed.finishedAt = QDateTime::currentDateTimeUtc();
    return job;
}

void WinJobSpooler::forgetOld()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->finishedAt.isValid() && it->finishedAt.secsTo(now) > keepFinishedSeconds)
            it = m_jobs.erase(it);
        else
            ++it;
    }
}
