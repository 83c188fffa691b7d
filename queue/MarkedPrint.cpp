#include "MarkedPrint.h"

#include "PrintFailures.h"
#include "PrintJobs.h"
#include "QueueNotices.h"
#include "UnmarkedPrints.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/TimerSwitch.h"
#include "util/UserDialogs.h"
#include "util/WorkInProgress.h"

#include <QTimer>

#include <exception>

PrintOutcome MarkedPrint::run(ReportPrinting &printing, const PrintRequest &request, const QueuePrintTimers &timers,
                              QueueEntry &entry, bool recordFailure,
                              const std::function<void(const QString &ordem)> &mark)
{
    // The program's end waits for the print and its mark.
    const WorkInProgress working;
    std::exception_ptr markError;
    QString markErrorText;
    const auto markNow = [&] {
        try {
            mark(entry.ordem);
        } catch (const AppError &error) {
            markError = std::current_exception();
            markErrorText = error.message();
        } catch (...) {
            markError = std::current_exception();
        }
    };
    // As queued: a failed print clears the code of the caller's entry.
    const QueueEntry queued = entry;
    // The job's row is written before anything leaves the program, so a
    // restart can tell what became of it.
    qint64 row = 0;
    if (jobs && mark && !request.preview) {
        try {
            row = jobs->begin(queued, request.printer, request.document);
        } catch (...) {
            // Nothing was handed over; the queue gets its timers back.
            for (QTimer *timer : timers.atEnd + timers.onFailure)
                switchOn(*timer);
            throw;
        }
    }
    const auto markWhenDone = [&](const PrintOutcome &handed) {
        if (row == 0 || handed.jobId <= 0)
            markNow();
    };
    const PrintOutcome outcome = printQueueEntry(printing, request, timers, entry.templateTipo,
                                                 mark ? std::function<void(const PrintOutcome &)>(markWhenDone)
                                                      : std::function<void(const PrintOutcome &)>());
    if (row != 0)
        jobs->handedOver(row, queued, request.document, outcome);

    // One notice per print that produced no paper: the whole story when
    // its cause is new, a short one when the queue has said it already (a
    // missing report has had its box from the report engine).
    const bool shortNotice = outcome.status == PrintOutcome::Failed || outcome.status == PrintOutcome::PrinterUnavailable;
    if (outcome.status == PrintOutcome::Printed) {
        failures.printed(entry.ordem);
    } else if (recordFailure) {
        // No paper: the entry stays pending, shown with its reason, and is
        // tried again when its cause may have changed.
        const bool known = !failures.cause().isEmpty() && PrintFailures::sameCause(failures.causeOutcome(), outcome);
        failures.record(conexao, queued, outcome, Clock::current().now());
        if (!known)
            UserDialogs::current().notice(failureNotice(queued, outcome));
        else if (shortNotice)
            UserDialogs::current().notice(printFailedNotice(request.document, outcome));
    } else if (shortNotice) {
        UserDialogs::current().notice(printFailedNotice(request.document, outcome));
    }
    if (markError) {
        unmarked.add(entry.ordem);
        logLine(QStringLiteral("%1: entry %2 printed but its mark failed (%3); the mark is retried at the next tick, "
                               "the entry is not printed again")
                    .arg(queueName, entry.ordem, markErrorText));
        UserDialogs::current().notice(unmarkedNotice(queued));
        std::rethrow_exception(markError);
    }
    return outcome;
}
