/*
 * Tracks how deeply work scopes are nested, in file-local state. The destructor of the outermost
 * scope runs the idle observer first, then the single waiting callback.
 */
#include "WorkInProgress.h"

namespace {
int depth = 0;
std::function<void()> waiting;
std::function<void()> idleObserver;
}

WorkInProgress::WorkInProgress() { ++depth; }

WorkInProgress::~WorkInProgress()
{
    if (--depth == 0 && idleObserver)
        idleObserver();
    if (depth == 0 && waiting) {
        // Taken out first: what it runs may begin new work.
        const std::function<void()> then = std::move(waiting);
        // A moved-from std::function has an unspecified state, so it is cleared before the call.
        waiting = nullptr;
        then();
    }
}

bool WorkInProgress::busy() { return depth > 0; }

void WorkInProgress::whenIdle(std::function<void()> then)
{
    if (depth == 0) {
        // Running at once also drops any earlier waiting callback.
        waiting = nullptr;
        if (then)
            then();
        return;
    }
    waiting = std::move(then);
}

void WorkInProgress::setIdleObserver(std::function<void()> observer) { idleObserver = std::move(observer); }
