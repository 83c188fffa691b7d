/*
 * Starts only a stopped timer, so a running interval is not restarted.
 */
#include "TimerSwitch.h"

#include <QTimer>

void switchOn(QTimer &timer)
{
    if (!timer.isActive())
        timer.start();
}

void switchOff(QTimer &timer) { timer.stop(); }
