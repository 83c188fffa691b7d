/*
 * Carries out the designer's arranging commands directly on the template. Each command looks up
 * every chosen element through its reference and changes that element's millimetre rectangle in
 * place. align, sameSize and nudge then call growBands so that a band grows to hold anything
 * pushed past its bottom. distribute and growFont leave band heights alone. Positions set by
 * distribute and nudge are rounded to 0.001 mm. Nothing is redrawn here, so the caller refreshes
 * the views afterwards.
 */
#include "DesignerArrange.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

bool DesignerArrange::align(ReportTemplate &report, const QList<DesignerElementRef> &refs, Alignment alignment)
{
    if (refs.size() < 2)
        return false;
    // bounds becomes the union of every chosen rectangle. For example, one at left 10 mm, width 20
    // mm and one at left 40 mm, width 10 mm span 10 to 50 mm, so Right moves both right edges to
    // 50.
    QRectF bounds;
    for (const DesignerElementRef &ref : refs)
        bounds = bounds.isNull() ? ref.in(report)->rectMm : bounds.united(ref.in(report)->rectMm);
    for (const DesignerElementRef &ref : refs) {
        QRectF &r = ref.in(report)->rectMm;
        switch (alignment) {
        case Alignment::Left: r.moveLeft(bounds.left()); break;
        case Alignment::Right: r.moveRight(bounds.right()); break;
        case Alignment::Top: r.moveTop(bounds.top()); break;
        case Alignment::Bottom: r.moveBottom(bounds.bottom()); break;
        // Centring keeps each element's own width. With bounds 10 to 50 the centre is 30, so an
        // element 10 mm wide gets left 25.
        case Alignment::CenterHorizontal: r.moveLeft(bounds.center().x() - r.width() / 2); break;
        case Alignment::CenterVertical: r.moveTop(bounds.center().y() - r.height() / 2); break;
        }
    }
    growBands(report, refs);
    return true;
}

bool DesignerArrange::sameSize(ReportTemplate &report, const QList<DesignerElementRef> &refs,
                               Qt::Orientation orientation)
{
    if (refs.size() < 2)
        return false;
    // The reference size is the first ref in the list, which the canvas keeps as the first element
    // chosen. setWidth and setHeight keep the top-left corner, so only the far edge moves.
    const QSizeF size = refs.first().in(report)->rectMm.size();
    for (const DesignerElementRef &ref : refs) {
        QRectF &r = ref.in(report)->rectMm;
        if (orientation == Qt::Horizontal)
            r.setWidth(size.width());
        else
            r.setHeight(size.height());
    }
    growBands(report, refs);
    return true;
}

bool DesignerArrange::distribute(ReportTemplate &report, const QList<DesignerElementRef> &refs,
                                 Qt::Orientation orientation)
{
    if (refs.size() < 3)
        return false;
    const bool across = orientation == Qt::Horizontal;
    const auto start = [&](const DesignerElementRef &ref) {
        const QRectF &r = ref.in(report)->rectMm;
        return across ? r.left() : r.top();
    };
    const auto length = [&](const DesignerElementRef &ref) {
        const QRectF &r = ref.in(report)->rectMm;
        return across ? r.width() : r.height();
    };
    QList<DesignerElementRef> sorted = refs;
    // Sorting by the leading edge fixes which two elements stay put. The stable sort keeps equal
    // starts in their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const DesignerElementRef &a, const DesignerElementRef &b) { return start(a) < start(b); });
    double lengths = 0;
    for (const DesignerElementRef &ref : std::as_const(sorted))
        lengths += length(ref);
    const double first = start(sorted.first());
    const double end = start(sorted.last()) + length(sorted.last());
    // The free space is shared equally among n-1 gaps. For elements at 0, 15 and 50, each 10 wide,
    // the span is 60 and the lengths sum to 30, so the gap is 15 and the elements land at 0, 25
    // and 50. Overlapping elements give a negative gap.
    const double gap = (end - first - lengths) / double(sorted.size() - 1);
    double at = first;
    for (const DesignerElementRef &ref : std::as_const(sorted)) {
        QRectF &r = ref.in(report)->rectMm;
        // Only the placed value is rounded; at keeps full precision so rounding errors don't add
        // up along the row.
        const double place = std::round(at * 1000.0) / 1000.0;
        if (across)
            r.moveLeft(place);
        else
            r.moveTop(place);
        at += length(ref) + gap;
    }
    return true;
}

bool DesignerArrange::nudge(ReportTemplate &report, const QList<DesignerElementRef> &refs, const QPointF &deltaMm)
{
    if (refs.isEmpty())
        return false;
    for (const DesignerElementRef &ref : refs) {
        QRectF &r = ref.in(report)->rectMm;
        // Each axis is clamped at 0 after rounding, so an element at x 0.3 nudged by -1 stops at 0
        // instead of going negative.
        r.moveTopLeft(QPointF(qMax(0.0, std::round((r.x() + deltaMm.x()) * 1000.0) / 1000.0),
                              qMax(0.0, std::round((r.y() + deltaMm.y()) * 1000.0) / 1000.0)));
    }
    growBands(report, refs);
    return true;
}

void DesignerArrange::growFont(ReportTemplate &report, const QList<DesignerElementRef> &refs, double points)
{
    for (const DesignerElementRef &ref : refs) {
        ReportElement *element = ref.in(report);
        // Non-text elements are skipped. The new size is held within 4 to 96 points, so 95 + 2
        // gives 96.
        if (element->isText())
            element->font.pointSize = qBound(4.0, element->font.pointSize + points, 96.0);
    }
}

void DesignerArrange::growBands(ReportTemplate &report, const QList<DesignerElementRef> &refs)
{
    for (const DesignerElementRef &ref : refs) {
        ReportBand *band = ref.band.in(report);
        const ReportElement *element = ref.in(report);
        // Bands only grow here, never shrink. A ref whose band or element no longer resolves is
        // skipped.
        if (band && element && element->rectMm.bottom() > band->heightMm)
            band->heightMm = std::ceil(element->rectMm.bottom() * 1000.0 - 1e-6) / 1000.0;
    }
}
