#pragma once

#include <QtGlobal>

#include <functional>

class QObject;
class QTimer;

// Runs one event or timer handler. An error that leaves it is shown in an
// error box with its message that waits for nobody (see ErrorNotices) and
// the program goes on; a lost link shows the lasting notice instead; a
// SilentAbort passes without a box. Every handler of the program runs
// through here, so no error is lost and none ends the program.
void guarded(const std::function<void()> &handler);

// Sets a timer's interval and runs handler, through guarded(), at each of
// its ticks for as long as context lives. The timer stays off. A tick that
// comes while a HandlerHold stands waits for it (below).
void connectTimer(QTimer &timer, int intervalMs, QObject *context, std::function<void()> handler);

// Held while the event loop runs inside an operation that must end before
// the queues go on (a document being laid out on a worker thread): the
// window paints and answers, but the queues' timer ticks and the ends of
// their pauses wait. Each waiting timer runs once (a timer that ticked
// several times does not pile up), in the order they came, as events of
// their own after the operation has returned. Holds nest; only the
// outermost one's end lets them go. Main thread only.
class HandlerHold {
public:
    HandlerHold();
    ~HandlerHold();
    Q_DISABLE_COPY_MOVE(HandlerHold)

    static bool active();
    // Runs handler now, or keeps it for the end of the hold. `key` names
    // the source (a timer): a second handler of the same key while the
    // first waits is dropped; nullptr keys are all kept.
    static void runOrDefer(const void *key, QObject *context, std::function<void()> handler);
};
