/*
 * Hands out the installed clock, else the process's own system clock.
 */
#include "Clock.h"

namespace {
Clock systemClock;
Clock *installedClock = nullptr;
}

Clock &Clock::current() { return installedClock ? *installedClock : systemClock; }
void Clock::install(Clock *clock) { installedClock = clock; }
