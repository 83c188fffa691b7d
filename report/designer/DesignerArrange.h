#pragma once

#include "DesignerRefs.h"

#include <QList>
#include <QPointF>
#include <Qt>

// What the designer's arranging commands do to the chosen elements:
// align, give the same size, spread evenly, move by a step, change the
// font. No widget: the window passes the selection in and records the
// change. Each returns false when there is too little chosen to act on,
// and leaves the template as it was then.
class DesignerArrange {
public:
    enum class Alignment { Left, Right, Top, Bottom, CenterHorizontal, CenterVertical };

    // Every element to the common edge (or centre) of all of them; two or more.
    static bool align(ReportTemplate &report, const QList<DesignerElementRef> &refs, Alignment alignment);
    // Every element to the width (Horizontal) or height of the first one chosen; two or more.
    static bool sameSize(ReportTemplate &report, const QList<DesignerElementRef> &refs, Qt::Orientation orientation);
    // The outermost two stay; the others move so that the gaps between
    // neighbours are equal. Three or more.
    static bool distribute(ReportTemplate &report, const QList<DesignerElementRef> &refs, Qt::Orientation orientation);
    // Every element moved by a step, never past the band's top or left edge; one or more.
    static bool nudge(ReportTemplate &report, const QList<DesignerElementRef> &refs, const QPointF &deltaMm);
    // The font of every text element made larger (or smaller), within 4 to 96 points.
    static void growFont(ReportTemplate &report, const QList<DesignerElementRef> &refs, double points);
    // Makes a band tall enough for an element moved or sized past its
    // bottom, instead of the element hanging out of it.
    static void growBands(ReportTemplate &report, const QList<DesignerElementRef> &refs);
};
