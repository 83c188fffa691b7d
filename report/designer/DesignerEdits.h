#pragma once

#include "DesignerRefs.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

// What the designer's element commands do to the template: a new element
// in free space of a band, a field where a column was dropped, the chosen
// elements deleted or copied. No widget: the window passes the band and
// the selection in, then shows and records the change.
class DesignerEdits {
public:
    // The size and place a new element of a kind starts with.
    static QRectF defaultRect(ReportElement::Kind kind);
    // A new element of a kind in the band, in free space (the band grows
    // when it is full); the first band in display order when `band` names
    // none. Invalid when the template has no band.
    static DesignerElementRef addElement(ReportTemplate &report, DesignerBandRef band, ReportElement::Kind kind,
                                         double gridStepMm);
    // A field element bound to a view's column at a place in the band;
    // invalid when the band is gone.
    static DesignerElementRef addField(ReportTemplate &report, const DesignerBandRef &band, const QPointF &posMm,
                                       const QString &view, const QString &column);
    // Deletes the elements that still exist; how many went.
    static qsizetype remove(ReportTemplate &report, QList<DesignerElementRef> refs);
    // Copies of the elements, in the order given.
    static QList<ReportElement> copies(const ReportTemplate &report, const QList<DesignerElementRef> &refs);

    // A copy of the template whose every list owns its storage, so that no
    // pointer into another copy's bands or elements can reach it.
    static ReportTemplate detachedCopy(const ReportTemplate &report);
    // Names an element by its place, for joining edits of the same
    // elements into one step to undo.
    static QString refKey(const DesignerElementRef &ref);
};
