/*
 * Width is max(design, minimum) capped by the work area; right() is left + width - 1, hence the +
 * 1.
 */
#include "DockGeometry.h"

#include <QtGlobal>

namespace DockGeometry {

QRect dockedRight(const QRect &workArea, int designWidth, int minimumWidth)
{
    const int width = qMin(qMax(designWidth, minimumWidth), workArea.width());
    return QRect(workArea.right() + 1 - width, workArea.top(), width, workArea.height());
}

}
