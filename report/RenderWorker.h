#pragma once

#include "RenderedDocument.h"

#include <QDateTime>
#include <QString>

class Conexao;
class Report;

// Lays a report out, and writes it as PDF when it goes to a PDF folder, on
// a thread of its own, so that a long document does not stall the window.
//
// The calling thread waits in an event loop of its own that leaves user
// input for later: the window paints and answers; the queues' timer ticks
// and pauses wait until the document is done (HandlerHold), so no other
// print starts on the one report object meanwhile. The data views' reads
// come back to the calling thread, which owns the connection (ReportData).
// What the caller does next (hand the document to the device, mark the
// entry) is unchanged and in the same order.
//
// Without an application object, or when called off the application's
// thread, everything runs in place.
class RenderWorker {
public:
    // Report::render's document, with its PDF form already made
    // (RenderedDocument::pdf) when `printerName` is a PDF folder. Throws
    // what Report::render throws (ReportError, AppError).
    static RenderedDocument render(const Report &report, Conexao *connection, const QDateTime &now,
                                   const QString &printerName);
};
