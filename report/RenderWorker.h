#pragma once

#include <functional>

// Runs the slow part of a print (laying the report out, writing a PDF) on
// a thread of its own, so that a long document does not stall the window.
// That thread is one, kept for the program's life, so the fonts it matched
// and the memory it took serve the next print as well.
//
// The calling thread waits in an event loop of its own that leaves user
// input for later: the window paints and answers; the queues' timer ticks
// and pauses wait until the job is done (HandlerHold), so no other print
// starts on the one report object meanwhile. Data views read through the
// connection from the job's thread only where the engine allows it;
// otherwise their reads come back to the calling thread (ReportData).
// What the caller does next (hand the document to a printer, mark the
// entry) is unchanged and in the same order.
//
// Once the application quits, no event loop may run: the wait then blocks,
// the layout gives up at its next row or data view (throwIfAbandoned), and
// run() returns with that failure.
//
// Without an application object, or when called off the application's
// thread, the job runs in place.
class RenderWorker {
public:
    // Runs `job` and returns once it has ended; an exception it throws is
    // thrown here.
    static void run(const std::function<void()> &job);

    // Throws ReportError once the program has been told to end; a layout
    // calls it between rows and before each data view.
    static void throwIfAbandoned();
};
