#pragma once

#include "QueueEntry.h"
#include "ReportPrinting.h"

#include <QDateTime>
#include <QString>

struct StoredEntry;

// What both queues tell the store in the notice strip and in their tabs
// about entries that were not printed, or printed and not marked.

// The question before a print or reprint from a list: "Confirmar?", then
// the document (kind, number, customer when known) and where it goes.
QString printQuestion(const QueueEntry &entry, const QString &customer, const QString &printer, bool preview);
// A job a person cancelled: the pending list's words for it, and the one
// notice that says the entry waits for a double-click.
QString canceledLine(const QDateTime &when);
QString canceledNotice(const QueueEntry &entry, const PrintOutcome &outcome);
// A print produced no paper; the entry stays pending.
QString failureNotice(const QueueEntry &entry, const PrintOutcome &outcome);
// A print produced no paper again for the same cause, or a reprint did not
// print (document: what the print request names).
QString printFailedNotice(const QString &document, const PrintOutcome &outcome);
// Printed, but the mark did not reach the database; it is retried.
QString unmarkedNotice(const QueueEntry &entry);
// Not printed because the entry was printed meanwhile (or is gone).
QString alreadyPrintedNotice(const QueueEntry &entry, const StoredEntry &stored);
// Not sent again because a job of the entry is at the printer.
QString atPrinterNotice(const QueueEntry &entry);
// The line in a queue's tab while it cannot print; empty without a cause.
QString queueStatusLine(const QString &cause, int waiting);
// The line while a printer holds the queue's documents: paused, stopped,
// offline, or a job of ours waiting there longer than it should.
QString stoppedPrinterLine(const QString &printer, const QString &reason, int waiting);
