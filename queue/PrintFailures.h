#pragma once

#include "QueueEntry.h"
#include "connection/ResultSet.h"
#include "ReportPrinting.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class Conexao;

// The prints of one queue that produced no paper, and why. Such an entry
// stays pending and is shown as failed; it is tried again when its cause
// may have changed:
//
// - a printer that could not take the job (not installed, refusing jobs,
//   PDF folder not writable) is the whole queue's problem, not the
//   entry's: the entry is not held back, the queue's next print is the
//   test of whether the printer is back;
// - a report that is missing, a template that does not load, a data view
//   that fails: the entry is held for a back-off of a few minutes, or until
//   its stored template changes (saved again in the designer, restored by
//   hand, its item id changed), and the entries behind it go on.
//
// - a job a person cancelled at the printer or in the print panel is a
//   decision, not a fault: the entry is held until a person prints it
//   again (a double-click), and the queue's cause is left as it was, since
//   the printer works.
//
// The queue's cause (the reason of its last failed print) stands until a
// print works again.
class PrintFailures {
public:
    static constexpr int backoffSeconds = 180;
    // Added to a list's rows: the reason an entry failed, empty otherwise.
    static inline const QString columnName = QStringLiteral("Falha");

    struct Failure {
        QueueEntry entry;
        PrintOutcome outcome;
        QDateTime retryAt;       // end of the back-off
        QByteArray templateMark; // the stored template when it failed
        QDateTime at;            // when it failed (was cancelled)
        bool printerFault() const { return outcome.status == PrintOutcome::PrinterUnavailable; }
        bool canceled() const { return outcome.status == PrintOutcome::Canceled; }
    };

    // A print of the entry produced no paper. Reads the entry's stored
    // template to see later whether it was changed (a read that fails
    // counts as no template).
    void record(Conexao &conexao, const QueueEntry &entry, const PrintOutcome &outcome, const QDateTime &now);
    // The entry printed (or left the queue): it is no longer failing and the
    // queue's cause is cleared.
    void printed(const QString &ordem);
    void forget(const QString &ordem);

    const Failure *find(const QString &ordem) const;
    bool isEmpty() const { return m_failures.isEmpty(); }
    int size() const { return int(m_failures.size()); }

    // Not to be printed now: cancelled by a person, or failed for its
    // report, within its back-off, its template unchanged. An entry listed
    // with another item id than the one that failed is due at once.
    bool isHeld(const QueueEntry &entry, const QDateTime &now) const;
    // The failed entries (not held) in the order they failed.
    QList<QueueEntry> due(const QDateTime &now) const;
    // Ends the back-off of every entry whose stored template changed since
    // it failed. Errors are left to the statements that follow.
    void releaseChangedTemplates(Conexao &conexao);

    // Why the queue printed nothing last time; empty after a print worked.
    const QString &cause() const { return m_cause; }
    // The whole outcome of that print (its printer when it was stopped).
    const PrintOutcome &causeOutcome() const { return m_causeOutcome; }

    // What the queue's cause is, whatever its words (see sameCause): the
    // key a notice about it is known by; empty after a print worked.
    QString causeKey() const;
    // Whether two failed prints of one queue have the same cause: a printer
    // or folder that could not take the job is one cause however its words
    // change (a PDF folder's names each file, with the time in it); any
    // other failure is known by its words.
    static bool sameCause(const PrintOutcome &a, const PrintOutcome &b);

    // rows with the column "Falha" added: the reason of each failing entry
    // (found by the column "Ordem"); "cancelado na impressora em <when>"
    // for one a person cancelled.
    ResultSet annotate(const ResultSet &rows) const;
    // What "Falha" says of one entry; empty when it is not failing.
    QString said(const QString &ordem) const;

    // What the stored template of an item id is now (empty: none).
    static QByteArray templateMark(Conexao &conexao, const QString &idTemplate);

private:
    Failure *findMutable(const QString &ordem);

    QList<Failure> m_failures; // oldest failure first
    QString m_cause;
    PrintOutcome m_causeOutcome;
};
