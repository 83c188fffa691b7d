#include "PrintJobFollower.h"

#include "PrintJobRows.h"
#include "PrintJobs.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/Spooler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <algorithm>

PrintJobFollower::PrintJobFollower(PrintJobRows &rows, const PrintJobAnswers &answers, QTimer &timer,
                                   const int &stalledAfterSeconds)
    : m_rows(rows), m_answers(answers), m_timer(timer), m_stalledAfterSeconds(stalledAfterSeconds)
{
}

bool PrintJobFollower::inFlight(const QString &ordem) const
{
    for (const Job &job : m_jobs)
        if (job.entry.ordem == ordem)
            return true;
    return false;
}

int PrintJobFollower::countOn(const QString &printer) const
{
    int count = 0;
    for (const Job &job : m_jobs)
        if (job.printer.compare(printer, Qt::CaseInsensitive) == 0)
            ++count;
    return count;
}

std::optional<PrintJobFollower::Stall> PrintJobFollower::stalled() const
{
    // Only the first of our jobs on each printer counts: those behind it
    // wait for it, not for a stuck printer, and its wait is timed from
    // when it began (handover, its last move, or the end of the job before
    // it).
    const QDateTime now = Clock::current().now();
    QStringList printers;
    for (const Job &job : m_jobs) {
        if (printers.contains(job.printer, Qt::CaseInsensitive))
            continue;
        printers << job.printer;
        if (job.since.secsTo(now) >= m_stalledAfterSeconds)
            return Stall{job.printer, job.reason.isEmpty() ? QStringLiteral("trabalho %1").arg(job.state) : job.reason};
    }
    return std::nullopt;
}

void PrintJobFollower::start(const Job &job)
{
    m_jobs << job;
    if (!m_timer.isActive())
        m_timer.start();
}

void PrintJobFollower::follow()
{
    Spooler *spooler = Spooler::current();
    const bool wasStalled = stalled().has_value();
    bool changed = false;
    // Each printer is asked once per round, however many jobs it has.
    QHash<QString, Spooler::Printer> printers;
    const auto printerNow = [&](const QString &printer) {
        if (!printers.contains(printer))
            printers.insert(printer, spooler ? spooler->printer(printer) : Spooler::Printer{});
        return printers.value(printer);
    };
    const auto printerReason = [&](const QString &printer) { return printerNow(printer).reason; };
    // A round asks about the jobs for at most followBudgetMs of the
    // window's thread; the next one starts where it stopped, so with many
    // jobs in flight each is still asked every few rounds.
    QList<qint64> rows;
    for (const Job &job : std::as_const(m_jobs))
        rows << job.row;
    const qsizetype start = qMax<qsizetype>(rows.indexOf(m_resumeRow), 0);
    std::rotate(rows.begin(), rows.begin() + start, rows.end());
    m_resumeRow = 0;
    QElapsedTimer spent;
    spent.start();
    for (qsizetype k = 0; k < rows.size(); ++k) {
        if (k > 0 && spent.elapsed() >= PrintJobs::followBudgetMs) {
            m_resumeRow = rows.at(k);
            break;
        }
        const qsizetype i =
            std::find_if(m_jobs.cbegin(), m_jobs.cend(), [&](const Job &job) { return job.row == rows.at(k); })
            - m_jobs.cbegin();
        if (i >= m_jobs.size())
            continue;
        const Job job = m_jobs.at(i);
        Spooler::Job now = spooler ? spooler->job(job.printer, job.jobId) : Spooler::Job{};
        if (now.id != 0 && now.state != Spooler::Job::State::Completed) {
            // The printer's own words first: "pausada" says more than the
            // job's "held".
            const QString reason = printerReason(job.printer);
            if (!reason.isEmpty())
                now.reason = reason;
        }
        if (now.id == 0) {
            const QString why = QStringLiteral("o spooler não conhece mais o trabalho %1 da impressora %2")
                                    .arg(job.jobId)
                                    .arg(job.printer);
            m_rows.end(job.row, PrintJobs::stateLost, why);
            stop(i);
            changed = true;
            logLine(QStringLiteral("Guia %1: entry %2: %3").arg(m_rows.guia()).arg(job.entry.ordem, why));
            if (m_answers.onFailed)
                m_answers.onFailed(job.entry, {PrintOutcome::PrinterUnavailable, why});
            continue;
        }
        if (now.state == Spooler::Job::State::Completed) {
            m_rows.end(job.row, PrintJobs::stateCompleted, QString());
            stop(i);
            changed = true;
            logLine(QStringLiteral("Guia %1: job %2 of entry %3 completed on %4")
                        .arg(m_rows.guia())
                        .arg(job.jobId)
                        .arg(job.entry.ordem, job.printer));
            if (m_answers.onCompleted)
                m_answers.onCompleted(job.entry);
            continue;
        }
        if (now.state == Spooler::Job::State::Canceled) {
            // A person cancelled it (the print panel, `cancel`): a
            // decision, not a fault. The entry stays pending, not retried.
            QString why =
                QStringLiteral("o trabalho %1 foi cancelado na impressora %2").arg(job.jobId).arg(job.printer);
            if (!now.reason.isEmpty())
                why += QStringLiteral(" (%1)").arg(now.reason);
            m_rows.end(job.row, Spooler::stateName(now.state), why);
            stop(i);
            changed = true;
            logLine(QStringLiteral("Guia %1: entry %2: %3; left pending, not retried")
                        .arg(m_rows.guia())
                        .arg(job.entry.ordem, why));
            if (m_answers.onFailed)
                m_answers.onFailed(job.entry, {PrintOutcome::Canceled, why});
            continue;
        }
        if (now.state == Spooler::Job::State::Aborted) {
            QString why =
                QStringLiteral("o trabalho %1 foi abortado pela impressora %2").arg(job.jobId).arg(job.printer);
            if (!now.reason.isEmpty())
                why += QStringLiteral(" (%1)").arg(now.reason);
            // A printer that is paused, off line or refusing says first
            // what the store can do about it.
            if (const Spooler::Printer printer = printerNow(job.printer); printer.trouble != Spooler::Trouble::None)
                why = Spooler::troubleText(printer.trouble, job.printer, why);
            m_rows.end(job.row, Spooler::stateName(now.state), why);
            stop(i);
            changed = true;
            logLine(
                QStringLiteral("Guia %1: entry %2: %3; pending again").arg(m_rows.guia()).arg(job.entry.ordem, why));
            if (m_answers.onFailed)
                m_answers.onFailed(job.entry, {PrintOutcome::PrinterUnavailable, why});
            continue;
        }
        // Still under way, or the spooler did not answer (state unknown):
        // the last known state stands.
        const QString state = now.state == Spooler::Job::State::Unknown ? job.state : Spooler::stateName(now.state);
        if (state != job.state || now.reason != job.reason) {
            m_rows.setState(job.row, state, now.reason);
            // A job that moved is not stuck: its wait starts again.
            if (state != job.state)
                m_jobs[i].since = Clock::current().now();
            m_jobs[i].state = state;
            m_jobs[i].reason = now.reason;
            changed = true;
        }
    }
    if (m_jobs.isEmpty())
        m_timer.stop();
    if (stalled().has_value() != wasStalled)
        changed = true;
    if (changed && m_answers.onChanged)
        m_answers.onChanged();
}

void PrintJobFollower::stop(qsizetype i)
{
    const QString printer = m_jobs.at(i).printer;
    const bool wasFirst = std::none_of(m_jobs.cbegin(), m_jobs.cbegin() + i, [&](const Job &job) {
        return job.printer.compare(printer, Qt::CaseInsensitive) == 0;
    });
    m_jobs.removeAt(i);
    if (!wasFirst)
        return;
    // The next of ours on that printer only now waits for the printer
    // itself; before, it waited behind the one that ended.
    for (Job &job : m_jobs)
        if (job.printer.compare(printer, Qt::CaseInsensitive) == 0) {
            job.since = qMax(job.since, Clock::current().now());
            break;
        }
}
