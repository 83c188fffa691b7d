/*
 * Runs one print through the report engine and turns whatever happens, even an exception, into a
 * PrintOutcome. It then marks a printed entry, logs the outcome and hands the queue its timers
 * back, in that order.
 */
#include "QueuePrint.h"

#include "util/Log.h"
#include "util/TimerSwitch.h"

#include <QTimer>

namespace {
// Gives the English words for the log line. Failed breaks out of the switch so that it, and any
// status not listed, reaches the final return.
QString describe(const PrintOutcome &outcome)
{
    switch (outcome.status) {
    case PrintOutcome::Printed:
        return QStringLiteral("printed");
    case PrintOutcome::ReportNotFound:
        return QStringLiteral("report not found");
    case PrintOutcome::PrinterUnavailable:
        return QStringLiteral("printer unavailable: %1").arg(outcome.reason);
    case PrintOutcome::Canceled:
        return QStringLiteral("cancelled at the printer: %1").arg(outcome.reason);
    case PrintOutcome::Failed:
        break;
    }
    return QStringLiteral("print failed: %1").arg(outcome.reason);
}
}

PrintOutcome printQueueEntry(ReportPrinting &printing, const PrintRequest &request,
                             const QueuePrintTimers &timers, QString &templateTipo,
                             const std::function<void(const PrintOutcome &)> &markPrinted)
{
    PrintOutcome outcome;
    try {
        outcome = printing.imprimir(request);
    } catch (...) {
        // The contract says it never throws; should it, the queue must still
        // get its timers back.
        outcome = {PrintOutcome::Failed, QStringLiteral("unexpected error in the report engine")};
    }
    if (outcome.status == PrintOutcome::Printed && markPrinted)
        markPrinted(outcome);
    logLine(QStringLiteral("%1: %2").arg(request.document, describe(outcome)));

    // The atEnd timers restart whatever the outcome, so a queue that stopped them for the print
    // always gets them back.
    for (QTimer *timer : timers.atEnd)
        switchOn(*timer);
    // Canceled and ReportNotFound count as neither: they start no onFailure timer and keep the
    // template code.
    const bool failed = outcome.status == PrintOutcome::Failed || outcome.status == PrintOutcome::PrinterUnavailable;
    if (failed) {
        for (QTimer *timer : timers.onFailure)
            switchOn(*timer);
        templateTipo.clear();
    }
    return outcome;
}
