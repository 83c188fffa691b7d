#pragma once

#include <QtGlobal>

#include <functional>

// Marks work that must run to its end once begun: a print and the mark
// that records it. The program's end waits for it (see whenIdle), so a
// request to stop that arrives while a box or a pause inside the work runs
// the event loop never leaves a document printed and unmarked.
//
// One thread only (the user interface's); scopes nest.
class WorkInProgress {
public:
    WorkInProgress();
    ~WorkInProgress();
    Q_DISABLE_COPY_MOVE(WorkInProgress)

    static bool busy();
    // Runs `then` at once when nothing is in progress, otherwise as the
    // outermost scope ends. A later call replaces an earlier waiting one.
    static void whenIdle(std::function<void()> then);
    // Runs `observer` every time the outermost scope ends (the Windows
    // session's end is held while work runs and let go here).
    static void setIdleObserver(std::function<void()> observer);
};
