#pragma once

#include "DesignerRefs.h"

#include <QGraphicsView>
#include <QHash>

class DesignerElementItem;
class QGraphicsRectItem;

// The designer's page: every band of the template one below the other,
// each under a caption strip, at the width inside the page's margins, with
// its elements on it. It edits the template it is given (not owned) only
// in one way, the place and size of an element that the mouse moved or
// resized; every other change comes from the window, which then calls
// rebuild() or refreshElement().
class DesignerCanvas : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr double pxPerMm = 4.0;
    static constexpr double captionPx = 16;

    explicit DesignerCanvas(ReportTemplate *report, QWidget *parent = nullptr);
    ~DesignerCanvas() override;

    // Draws the whole template again; the selection is kept when the
    // element still exists.
    void rebuild();
    void refreshElement(const DesignerElementRef &ref);

    DesignerElementItem *itemFor(const DesignerElementRef &ref) const;
    void select(const DesignerElementRef &ref);
    // The selected element (invalid when none or several).
    DesignerElementRef selectedElement() const;
    // The band last clicked or holding the selected element.
    DesignerBandRef currentBand() const { return m_currentBand; }
    void setCurrentBand(const DesignerBandRef &band);

signals:
    void selectionMoved();       // the selected element changed
    void elementEdited(const DesignerElementRef &ref); // moved or resized with the mouse
    void currentBandChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void commit(DesignerElementItem *item, const QRectF &rectMm);
    void onSelectionChanged();

    ReportTemplate *m_report;
    QGraphicsScene *m_scene;
    QHash<QGraphicsItem *, DesignerBandRef> m_bandItems; // caption strips and band areas
    QList<QPair<QGraphicsRectItem *, DesignerBandRef>> m_areas;
    QList<DesignerElementItem *> m_elements;
    DesignerBandRef m_currentBand;
};
