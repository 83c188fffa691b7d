#pragma once

#include "QueueEntry.h"
#include "QueuePrint.h"

#include <functional>

class Conexao;
class PrintFailures;
class PrintJobs;
class UnmarkedPrints;

// One print of a queue entry with what follows it, the same for both
// queues:
//
// - with jobs that track, a marking print writes its job row before the
//   handover; a job the spooler still has to print is followed there and
//   the entry is marked when it completes (PrintJobs), not now.
// - mark, when given, writes the entry as printed the moment the device has
//   taken the document when that is the end of the print (see
//   printQueueEntry). A mark that fails leaves the
//   entry printed-but-unmarked in `unmarked`, never to be printed again by
//   the queue; the notice and the log say so and the mark's error is thrown
//   on after the rest is done.
// - a print that worked clears the entry from `failures`; with
//   recordFailure, one that produced no paper is recorded there.
// - each print that produced no paper gives one notice (the report engine
//   itself shows none): what failed, what happens next when the cause is
//   new, and a short one otherwise.
//
// queueName ("Guia 1") starts the log lines. entry's template code is
// cleared by a failed print, as printQueueEntry does.
struct MarkedPrint {
    Conexao &conexao;
    UnmarkedPrints &unmarked;
    PrintFailures &failures;
    QString queueName;
    PrintJobs *jobs = nullptr;

    [[nodiscard]] PrintOutcome run(ReportPrinting &printing, const PrintRequest &request, const QueuePrintTimers &timers,
                     QueueEntry &entry, bool recordFailure, const std::function<void(const QString &ordem)> &mark);
};
