#pragma once

#include <functional>

// Ending the application, behind a seam. Ending is a request, as with the
// platform's application object: it is remembered (program start checks
// it before entering the message loop, since the chooser may end the
// program while the main window is still being created), and every event
// loop that runs is told to stop, a modal window's included.
class ApplicationEnd {
public:
    // Asks the application to end with the given exit status.
    static void terminate(int status = 0);
    static bool terminated();
    static int status();

    // Tests observe the request instead of ending the test program; the
    // observer replaces the stopping of the event loops (the request is
    // remembered either way). An empty function restores the default.
    static void setObserver(std::function<void(int status)> observer);
    // Forgets an earlier request (tests start from a known state).
    static void reset();
};
