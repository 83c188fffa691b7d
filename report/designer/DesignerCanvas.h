#pragma once

#include "DesignerRefs.h"
#include "report/TemplateCheck.h"

#include <QGraphicsView>
#include <QHash>

#include <functional>

class DesignerElementItem;
class DesignerRuler;
class QGraphicsRectItem;

// The designer's page: every band of the template one below the other,
// each under a caption strip, at the width inside the page's margins, with
// its elements on it. It edits the template it is given (not owned) only
// in one way, the place and size of elements that the mouse moved or
// resized; every other change comes from the window, which then calls
// rebuild() or refreshElement().
//
// Several elements are chosen with a rubber band or Ctrl+click. Rulers in
// millimetres run along the top (from the left margin) and the left (from
// each band's top); a grid of a settable step is drawn on the bands, and
// moves and sizes snap to it unless snapping is off (then to 0.1 mm). The
// view zooms with Ctrl+wheel; columns dropped from the field list become
// field elements through fieldDropped().
class DesignerCanvas : public QGraphicsView {
    Q_OBJECT
public:
    static constexpr double pxPerMm = 4.0;
    static constexpr double captionPx = 16;
    static constexpr double fineStepMm = 0.1;
    // The drag payload of a data view's column: "View\nColumn" in UTF-8.
    static inline const QString fieldMimeType = QStringLiteral("application/x-bandeli-report-field");

    explicit DesignerCanvas(ReportTemplate *report, QWidget *parent = nullptr);
    ~DesignerCanvas() override;

    // Draws the whole template again; the selection is kept when the
    // element still exists.
    void rebuild();
    void refreshElement(const DesignerElementRef &ref);
    // Frames every element past the usable width or over another, and
    // every one that names a column or parameter that is not there (when
    // the names are known: see setNames).
    void markProblems();
    // What the data views and parameters give; null while unknown.
    using NamesSource = std::function<const TemplateCheck::Names *()>;
    void setNames(NamesSource names) { m_names = std::move(names); }
    // Hides an element on the page while designing (kept through redraws
    // until clearHidden(), which the window calls when elements are added
    // or removed and the references move).
    void setElementHidden(const DesignerElementRef &ref, bool hidden);
    const QList<DesignerElementRef> &hiddenElements() const { return m_hidden; }
    void clearHidden();
    // What text elements show: their formulas (no function) or what the
    // function gives for each, such as sample values. Redraws the page.
    using ShownText = std::function<QString(const ReportElement &element)>;
    void setShownText(ShownText shownText);

    DesignerElementItem *itemFor(const DesignerElementRef &ref) const;
    void select(const DesignerElementRef &ref);
    // The selected element (invalid when none or several).
    DesignerElementRef selectedElement() const;
    // Every selected element, in the order they were chosen.
    QList<DesignerElementRef> selectedElements() const;
    void selectElements(const QList<DesignerElementRef> &refs);

    double gridStepMm() const { return m_gridStepMm; }
    void setGridStepMm(double mm);
    bool snapsToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    bool gridVisible() const { return m_gridVisible; }
    void setGridVisible(bool on);
    // A position or size in millimetres as a move ends: on the grid, or to
    // 0.1 mm with snapping off.
    double snapMm(double mm) const;

    // 1.0 is 100 %.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    void zoomIn() { setZoom(m_zoom * 1.25); }
    void zoomOut() { setZoom(m_zoom / 1.25); }
    void fitWidth();

    // Where a point of the viewport falls: the band under it and the place
    // in millimetres inside that band (invalid band when none).
    QPair<DesignerBandRef, QPointF> bandAt(const QPoint &viewportPos) const;
    // Guides shown while elements are dragged: x and y in scene pixels
    // where an edge or centre of the moving element meets another's.
    const QList<QLineF> &guides() const { return m_guides; }
    // The band last clicked or holding the selected element.
    DesignerBandRef currentBand() const { return m_currentBand; }
    void setCurrentBand(const DesignerBandRef &band);

signals:
    void selectionMoved();       // the selected element changed
    void elementsEdited();       // moved or resized with the mouse
    void currentBandChanged();
    void nudgeRequested(const QPointF &deltaMm); // arrow keys on the selection
    void fieldDropped(const DesignerBandRef &band, const QPointF &posMm, const QString &view, const QString &column);
    void zoomChanged(double zoom);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    friend class DesignerRuler;
    void commit(const QList<QPair<DesignerElementItem *, QRectF>> &moves);
    void onSelectionChanged();
    void updateGuides();
    void placeRulers();

    ReportTemplate *m_report;
    QGraphicsScene *m_scene;
    QHash<QGraphicsItem *, DesignerBandRef> m_bandItems; // caption strips and band areas
    QList<QPair<QGraphicsRectItem *, DesignerBandRef>> m_areas;
    QList<DesignerElementItem *> m_elements;
    DesignerBandRef m_currentBand;
    QList<DesignerElementRef> m_selectionOrder;
    QList<DesignerElementRef> m_hidden;
    ShownText m_shownText;
    NamesSource m_names;
    double m_gridStepMm = 0.5;
    bool m_snap = true;
    bool m_gridVisible = true;
    double m_zoom = 1.0;
    QList<QLineF> m_guides;
    DesignerRuler *m_top;
    DesignerRuler *m_left;
};
