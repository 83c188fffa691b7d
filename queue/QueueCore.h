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
// and its mark, the retry of marks that failed, the check right before a
// print that the entry still waits, the answers to the print jobs, the
// status line and the refill of a list. Each queue keeps its statements,
// its timers and the order in which it takes its entries; it tells the
// core how it marks an entry printed (its own statement, which throws
// AppError when the database refuses it) and what follows a job's end.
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

    // guia: 1 or 2, the queue's number in the job table, its printer in
    // the program's state and its name in the log ("Guia 1").
    QueueCore(Conexao &conexao, ProgramState &state, ReportPrinting &printing, int guia, Hooks hooks);

    const QString &name() const { return m_name; }
    const QString &printer() const;

    PrintFailures &failures() { return m_failures; }
    const PrintFailures &failures() const { return m_failures; }
    UnmarkedPrints &unmarked() { return m_unmarked; }
    const UnmarkedPrints &unmarked() const { return m_unmarked; }
    PrintJobs &jobs() { return m_jobs; }
    const PrintJobs &jobs() const { return m_jobs; }
    // The printer has as many of our jobs as it may hold.
    bool printerFull() const { return m_jobs.full(printer()); }

    // Prints one entry on the queue's printer (see MarkedPrint): with
    // marks, a print that worked is marked at once; with recordFailure,
    // one that produced no paper is recorded in the failures.
    PrintOutcome print(QueueEntry &entry, bool reimpressao, const QueuePrintTimers &timers, bool recordFailure,
                       bool marks);

    // Marks the entries printed whose mark failed, oldest first; the first
    // that fails again stops the run and its error goes on.
    void retryMarks();

    // The entry as read again by its key right before its print.
    struct Recheck {
        enum Result { Waiting, AtPrinter, NotWaiting } result = Waiting;
        StoredEntry stored; // read unless AtPrinter
        bool waiting() const { return result == Waiting; }
    };
    // Which stored entries still wait for the queue's print.
    using StillWaits = bool (StoredEntry::*)() const;
    // An entry with a job at the printer, or printed meanwhile (by the
    // other queue, another print of this one) or gone, is not to be
    // printed: a log line says so, and one no longer waiting leaves the
    // failures.
    Recheck recheck(const QueueEntry &entry, StillWaits stillWaits);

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
    Mark m_mark;
    PrintFailures m_failures;
    UnmarkedPrints m_unmarked;
    PrintJobs m_jobs;
};
