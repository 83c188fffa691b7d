#pragma once

#include "QueueEntry.h"
#include "ReportPrinting.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class PrintJobRows;
class QTimer;

// What the print jobs tell their queue. onCompleted marks the entry
// printed and may throw (the queue keeps it as printed-but-unmarked);
// onFailed records an entry that is pending again; onChanged runs after
// any job moved.
struct PrintJobAnswers {
    std::function<void(const QueueEntry &)> onCompleted;
    std::function<void(const QueueEntry &, const PrintOutcome &)> onFailed;
    std::function<void()> onChanged;
};

// The jobs of one queue that the spooler has and that have not ended,
// asked about at each tick of the owner's timer: `completed` marks the
// entry printed, `aborted` makes it pending again with the reason,
// `canceled` leaves it pending and not retried, a job the spooler no
// longer knows is lost; a state that moves is written to the job's row.
// Its timer and the stall setting belong to its owner (PrintJobs), which
// outlives it; the timer runs while a job is followed.
class PrintJobFollower {
public:
    struct Job {
        qint64 row = 0;
        QueueEntry entry;
        QString printer;
        QString title;
        int jobId = 0;
        QDateTime since; // when its wait began (program's clock): handover, last move, or the end of the job before it
        QString state;
        QString reason;
    };
    // The printer of the oldest job that has waited longer than the
    // setting, and why.
    struct Stall {
        QString printer;
        QString reason;
    };

    PrintJobFollower(PrintJobRows &rows, const PrintJobAnswers &answers, QTimer &timer, const int &stalledAfterSeconds);
    Q_DISABLE_COPY_MOVE(PrintJobFollower)

    void start(const Job &job);
    // Asks the spooler about the followed jobs, for a bounded time.
    void follow();

    bool inFlight(const QString &ordem) const;
    int count() const { return int(m_jobs.size()); }
    int countOn(const QString &printer) const;
    std::optional<Stall> stalled() const;

private:
    void stop(qsizetype i);

    PrintJobRows &m_rows;
    const PrintJobAnswers &m_answers;
    QTimer &m_timer;
    const int &m_stalledAfterSeconds;
    qint64 m_resumeRow = 0; // where the next round of following starts
    QList<Job> m_jobs;      // oldest first
};
