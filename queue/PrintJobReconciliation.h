#pragma once

#include "PrintJobFollower.h"

class PrintJobRows;

// After a restart, settles every row this workstation left unfinished for
// one queue: the PDF file is there, so the entry is marked; the spooler
// knows the job (by its id, or by its title when the program ended before
// the id was written), so it is followed; neither, so the entry is printed
// again with a notice: a possible duplicate rather than a loss. Entries
// whose last job failed are reported again as failed, and entries whose
// job completed but whose mark never reached the database are marked.
// Runs once, before the queue's first print; the rows, the follower and
// the answers belong to its owner (PrintJobs), which outlives it.
class PrintJobReconciliation {
public:
    PrintJobReconciliation(PrintJobRows &rows, PrintJobFollower &follower, const PrintJobAnswers &answers);
    Q_DISABLE_COPY_MOVE(PrintJobReconciliation)

    // Reconciles the first time only; without a usable table there is
    // nothing to settle.
    void runOnce();

private:
    void run();
    void settleUnfinished(const PrintJobFollower::Job &job, const QDateTime &sent);
    void printAgain(const PrintJobFollower::Job &job, const QString &why);
    static bool pdfWritten(const QString &printer, const QString &title, const QDateTime &since);

    PrintJobRows &m_rows;
    PrintJobFollower &m_follower;
    const PrintJobAnswers &m_answers;
    bool m_done = false;
};
