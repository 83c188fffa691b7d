/*
 * One process-wide counter tracks the PrintInProgress objects alive; destroying the last one runs
 * the callback set by setOnIdle, if any.
 */
#include "PrintInProgress.h"

namespace {
int underWay = 0;
std::function<void()> &idleCallback()
{
    static std::function<void()> callback;
    return callback;
}
}

PrintInProgress::PrintInProgress() { ++underWay; }

PrintInProgress::~PrintInProgress()
{
    if (--underWay == 0 && idleCallback())
        idleCallback()();
}

bool PrintInProgress::active() { return underWay > 0; }

void PrintInProgress::setOnIdle(std::function<void()> onIdle) { idleCallback() = std::move(onIdle); }
