#pragma once

#include <functional>

// Runs one event or timer handler. An error that leaves it is shown in the
// standard error box with its message and the program goes on; a
// SilentAbort passes without a box. Every handler of the program runs
// through here, so no error is lost and none ends the program.
void guarded(const std::function<void()> &handler);
