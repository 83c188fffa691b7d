#pragma once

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
// its ticks for as long as context lives. The timer stays off.
void connectTimer(QTimer &timer, int intervalMs, QObject *context, std::function<void()> handler);
