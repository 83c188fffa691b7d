#pragma once

class QTimer;

// Switching a timer on when it is already on leaves it running with the
// interval it is in (QTimer::start() would restart it); switching on a
// stopped timer starts a full interval.
void switchOn(QTimer &timer);
void switchOff(QTimer &timer);
