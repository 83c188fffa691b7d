#pragma once

#include "PrintJobFollower.h"
#include "PrintJobReconciliation.h"
#include "PrintJobRows.h"
#include "QueueEntry.h"
#include "ReportPrinting.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class Conexao;

// The print jobs of one queue, each followed to its end, in the table
// VX_Principal..VX_Bandeli_Trabalhos that the schema upkeep keeps.
//
// A print writes its row before the document is handed over (entry, queue,
// printer, the job's title, which is also what the PDF folder names its
// file after) and completes it with the job's id once the spooler took it.
// From then on the entry stays pending while the job runs: `completed`
// (the spooler's word) marks it printed, `aborted` (the printer's fault)
// makes it pending again with the reason, to be retried, `canceled` (a
// person's decision) leaves it pending and not retried, and a job that waits (pending, held,
// stopped, or processing without end) longer than stalledAfterSeconds
// names its printer as stopped. A print that is done when it returns
// (PDF file written, preview, a printer without a spooler that follows
// jobs) completes its row at once.
//
// After a restart, reconcile() settles every row left unfinished by this
// workstation for this queue: the PDF file is there, so the entry is
// marked; the spooler knows the job (by its id, or by its title when the
// program ended before the id was written), so it is followed; neither, so
// the entry is printed again with a notice: a possible duplicate rather
// than a loss. Entries whose last job failed are reported again as failed,
// and entries whose job completed but whose mark never reached the
// database are marked.
//
// Where the table cannot be read (a store database where Bandeli may not
// create it), tracking() is false: a lasting notice and the log say so,
// and a print counts as done when the spooler accepted it.
//
// Everything runs on the thread of the queue that owns it; following is a
// timer that asks the spooler about each unfinished job (a local request
// of a few milliseconds).
//
// The work is done by three pieces, one per job: PrintJobRows writes the
// rows, PrintJobFollower follows the jobs, PrintJobReconciliation settles
// what a restart left. This class ties them to the queue.
class PrintJobs : public QObject, public PrintJobAnswers {
    Q_OBJECT
public:
    static inline const QString tableName = QStringLiteral("VX_Bandeli_Trabalhos");
    struct Column {
        QString name;
        QString type;
    };
    // Besides "Ordem int identity", which the upkeep creates with the table.
    static const QList<Column> &columns();

    // How long a job may wait before its printer counts as stopped.
    static constexpr int stalledAfterSecondsDefault = 120;
    // Unfinished jobs of ours one printer may hold before a queue waits.
    static constexpr int unfinishedLimitDefault = 20;
    static constexpr int followIntervalMs = 1000;
    // How long one round of following may hold the window's thread before
    // the rest of the jobs wait for the next round (one request more may
    // pass it).
    static constexpr int followBudgetMs = 4;
    // Rows of earlier failures older than this are not reported again.
    static constexpr int reconcileHorizonDays = 3;

    // Row states written besides the spooler's job states.
    static inline const QString stateSending = QStringLiteral("enviando");
    static inline const QString stateFailed = QStringLiteral("falhou");
    static inline const QString stateLost = QStringLiteral("perdido");
    static inline const QString stateCompleted = QStringLiteral("concluido");

    PrintJobs(Conexao &conexao, int guia, QObject *parent = nullptr);

    int stalledAfterSeconds = stalledAfterSecondsDefault;
    int unfinishedLimit = unfinishedLimitDefault;
    QTimer followTimer;

    // The queue's answers (onCompleted, onFailed, onChanged) are the
    // members of PrintJobAnswers.

    // Whether jobs are written to the table; asked of the database once.
    bool tracking();
    // The row of a print about to be handed over; its key, 0 when not
    // tracking. Throws AppError when it cannot be written: nothing is
    // handed over then.
    qint64 begin(const QueueEntry &entry, const QString &printer, const QString &title);
    // What the handover gave. True when the entry is now followed (a job
    // that is not finished yet): it must not be marked now.
    bool handedOver(qint64 row, const QueueEntry &entry, const QString &title, const PrintOutcome &outcome);

    bool inFlight(const QString &ordem) const { return m_follower.inFlight(ordem); }
    int unfinished() const { return m_follower.count(); }
    int unfinishedOn(const QString &printer) const { return m_follower.countOn(printer); }
    bool full(const QString &printer) const { return unfinishedOn(printer) >= unfinishedLimit; }

    // The printer of the oldest job that has waited longer than the
    // setting, and why; none while every job moves.
    using Stall = PrintJobFollower::Stall;
    std::optional<Stall> stalled() const { return m_follower.stalled(); }

    // Settles what an earlier run left; runs once, before the first print.
    // Also, once a day, deletes the finished rows older than
    // reconcileHorizonDays, so the table stays small.
    void reconcileOnce();
    void purgeOldRows() { m_rows.purgeOld(); }
    // Asks the spooler about every followed job.
    void follow() { m_follower.follow(); }

private:
    PrintJobRows m_rows;
    PrintJobFollower m_follower;
    PrintJobReconciliation m_reconciliation;
};
