#pragma once

#include <QRect>

// Where the console window stands: against the right edge of the work
// area of its screen (the screen less its task bar, wherever that bar is),
// over the work area's full height, as wide as the window is really drawn:
// its design width, or more when its contents need more (larger fonts, a
// higher DPI), never more than the work area is wide. So no part of it
// hangs off the screen or hides under the task bar, on any monitor.
namespace DockGeometry {
QRect dockedRight(const QRect &workArea, int designWidth, int minimumWidth);
}
