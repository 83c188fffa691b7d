#pragma once

// Whether the program has been told to end, readable from any thread.
//
// Work that may be given up (a layout for the screen, a data view, a wait
// for the print system) checks it and gives up; a print whose mark is due
// finishes instead (WorkInProgress). Raised once, never lowered, except by
// tests that start from a known state.
class EndRequest {
public:
    static void raise();
    static bool raised();
    static void reset();
};
