#pragma once

#include <functional>

// Whether a print and its mark are under way. The program has one thread,
// so a print always runs to its end before the next event is handled,
// except while it waits in a nested message loop (a box, a printer
// driver's own window); the end of a Windows session asks here and holds
// the session's end until the print is marked.
class PrintInProgress {
public:
    PrintInProgress();
    ~PrintInProgress();
    PrintInProgress(const PrintInProgress &) = delete;
    PrintInProgress &operator=(const PrintInProgress &) = delete;

    static bool active();
    // Called when the last print under way has ended.
    static void setOnIdle(std::function<void()> onIdle);
};
