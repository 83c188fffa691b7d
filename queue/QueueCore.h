#pragma once

#include "PrintFailures.h"
#include "PrintJobs.h"
#include "QueueEntry.h"
#include "QueuePrint.h"
#include "StoredEntry.h"
#include "UnmarkedPrints.h"
#include "connection/ResultSet.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

class Conexao;
class QObject;
class QTimer;
struct ProgramState;

// A queue's timers and what each runs, through guarded(): the search every
// 5000 ms, the list every 8000 ms, the print every 4000 ms, and the drain,
// a single shot that starts the next print as soon as there is room for it.
struct QueueTimers {
    QTimer &search;
    QTimer &list;
    QTimer &print;
    QTimer &drain;
};
struct QueueHandlers {
    std::function<void()> search;
    std::function<void()> list;
    std::function<void()> print;
    std::function<void()> drain;
};
void connectQueueTimers(QObject *owner, const QueueTimers &timers, const QueueHandlers &handlers);

// What both queues do the same way around a print, kept once: the print
// tick (catch up, then the next entry read again by its key and printed),
// the print and its mark, the retry of marks that failed, the answers to
// the print jobs, the status line and the refill of a list. Each queue
// says only what differs: its statements, the rule by which a stored entry
// still waits for it, the order in which it takes its entries and its
// printer (by its number). It tells the core how it marks an entry printed
// (its own statement, which throws AppError when the database refuses it)
// and what follows a job's end.
//
// The failures, the unmarked prints and the job follower are the core's
// own; a queue reads them and asks the core to change them.
class QueueCore {
public:
    using Mark = std::function<void(const QString &ordem)>;

    // How the queue answers its print jobs. A job the spooler printed
    // marks its entry, and marked runs; should the mark fail, the entry is
    // kept as printed-but-unmarked with a notice. A job that failed leaves
    // its entry pending, recorded in the failures, with a notice when its
    // cause is new. changed runs after any job moved.
    struct Hooks {
        Mark mark;
        std::function<void()> marked;
        std::function<void()> changed;
    };

    // Which stored entries still wait for the queue's print.
    using StillWaits = bool (StoredEntry::*)() const;

    // guia: 1 or 2, the queue's number in the job table, its printer in
    // the program's state and its name in the log ("Guia 1").
    QueueCore(Conexao &conexao, ProgramState &state, ReportPrinting &printing, int guia, StillWaits stillWaits,
              Hooks hooks);

    const QString &name() const { return m_name; }
    const QString &printer() const;

    const PrintFailures &failures() const { return m_failures; }
    const UnmarkedPrints &unmarked() const { return m_unmarked; }
    // The job follower's settings and its following, for the window and
    // the tests; the queue's prints go through the core.
    PrintJobs &jobs() { return m_jobs; }
    const PrintJobs &jobs() const { return m_jobs; }
    // The printer has as many of our jobs as it may hold.
    bool printerFull() const { return m_jobs.full(printer()); }
    bool atPrinter(const QString &ordem) const { return m_jobs.inFlight(ordem); }
    // Neither held back by a failed print nor at the printer.
    bool printable(const QueueEntry &entry, const QDateTime &now) const;
    // A template saved again since an entry failed lets it print now.
    void releaseChangedTemplates();

    // The entry as read again by its key right before its print.
    struct Recheck {
        enum Result { Waiting, AtPrinter, NotWaiting } result = Waiting;
        StoredEntry stored; // read unless AtPrinter
        bool waiting() const { return result == Waiting; }
    };
    // An entry with a job at the printer, or printed meanwhile (by the
    // other queue, another print of this one) or gone, is not to be
    // printed: a log line says so, and one no longer waiting leaves the
    // failures.
    Recheck recheck(const QueueEntry &entry);

    // What a queue's print tick takes from the queue.
    struct Tick {
        // The entry to print now; none ends the tick. passed: how many
        // entries this tick has passed over so far.
        std::function<std::optional<QueueEntry>(int passed)> next;
        // The entry was not printed: printed meanwhile, gone, or its job
        // at the printer (check says which). The tick then asks for the
        // next one.
        std::function<void(const QueueEntry &entry, const Recheck &check)> passedOver;
        // Prints the entry (through print()) and does what follows.
        std::function<void(QueueEntry &entry)> print;
    };
    // The one print tick both queues run: the jobs left by an earlier run
    // settled and the failed marks written (catchUp); nothing more while
    // the printer holds as many of our jobs as it may; then the queue's
    // next entry, read again by its key right before it prints (recheck;
    // a reprint the user asked for is printed as it is), and printed.
    // Entries no longer waiting are passed over and the next is taken in
    // the same tick. Errors go on to the caller.
    void tick(const Tick &queue);

    // What comes before anything else a queue does at its ticks: the jobs
    // an earlier run left settled, when this console may print, and the
    // marks that failed written, oldest first; the first that fails again
    // stops the run and its error goes on.
    void catchUp();

    // Prints one entry on the queue's printer (see MarkedPrint): with
    // marks, a print that worked is marked at once; with recordFailure,
    // one that produced no paper is recorded in the failures.
    PrintOutcome print(QueueEntry &entry, bool reimpressao, const QueuePrintTimers &timers, bool recordFailure,
                       bool marks);

    // While the queue cannot print: the cause and how many documents wait
    // (waitingAtStall while a printer holds our jobs).
    QString statusLine(int waiting, int waitingAtStall) const;

    // The entry of the row double-clicked in a list, once the user has
    // confirmed its print; none without a row (-1, or past the list's end)
    // or on No. The row is taken before the question: a list tick while it
    // is open may refill the list. The question names the document (kind,
    // number, customer when the ERP knows it) and where it will go.
    std::optional<QueueEntry> confirmedRow(const ResultSet &rows, int row);
    // The same for a reprint from the printed list: the search and the
    // list are switched off first, and stay off; the caller switches them
    // on again as it ends.
    std::optional<QueueEntry> confirmedReprint(const ResultSet &rows, int row, QTimer &search, QTimer &list);
    // The customer of the ERP document behind a list row; empty when there
    // is none or it cannot be read (the question is asked all the same).
    QString customerOf(const ResultSet &rows, int row);

    // The printed list's statement: select (the queue's columns and
    // filters, up to its "R.Gerada >= ") for the entries queued from the
    // first day up to the end of the last one, latest queuing first.
    static QString impressosStatement(const QString &select, const QDate &first, const QDate &last);

    // Empties list, then refills it with what statement reads (with the
    // failures' column "Falha" when annotated). changed runs either way;
    // an error goes on after it, leaving the list empty.
    void refill(ResultSet &list, const QString &statement, bool annotated, const std::function<void()> &changed);

private:
    bool jobCompleted(const QueueEntry &entry);
    void jobFailed(const QueueEntry &entry, const PrintOutcome &outcome);

    Conexao &m_conexao;
    ProgramState &m_state;
    ReportPrinting &m_printing;
    int m_guia;
    QString m_name;
    StillWaits m_stillWaits;
    Mark m_mark;
    PrintFailures m_failures;
    UnmarkedPrints m_unmarked;
    PrintJobs m_jobs;
};
