#pragma once

#include "ReportPrinting.h"

#include <QList>
#include <QString>

#include <functional>

class QTimer;

// The question both queues ask before printing or reprinting one entry.
inline const QString perguntaTexto = QStringLiteral("Confirmar?");
inline const QString perguntaTitulo = QStringLiteral("Imprimir registro!");

// Which of a queue's timers a print switches on as it ends. Each queue
// says which: queue 1 its search and list timers in every case, queue 2
// its search and list timers only after a failure (its print run decides
// the rest itself).
struct QueuePrintTimers {
    QList<QTimer *> atEnd;
    QList<QTimer *> onFailure;
};

// Prints one queue entry through the report engine. A print that did not
// happen (a failure, or a printer that could not take it; not a missing
// report, which the engine has reported) clears the entry's template code,
// as the caller's entry is no longer to be trusted for it. Every outcome
// is logged with request.document.
//
// markPrinted, when given, runs with the outcome as soon as the printer,
// the PDF folder, the spooler or the preview has taken the document, before anything else (log, timers):
// the shorter the time between paper and mark, the fewer documents a kill
// or a power cut can leave printed but still pending. It must not throw;
// everything else here never does.
PrintOutcome printQueueEntry(ReportPrinting &printing, const PrintRequest &request,
                             const QueuePrintTimers &timers, QString &templateTipo,
                             const std::function<void(const PrintOutcome &)> &markPrinted = {});
