/*
 * A graphics view that lays the template's bands out top to bottom as scene rectangles, at pxPerMm
 * pixels per millimetre. Each band gets a caption strip and an area holding one item per element.
 * rebuild() recreates every item from the template and must follow structural changes, while
 * refreshElement and commit update single items. Item drags reach commit, which writes the
 * rectangles back and emits elementsEdited. Arrow keys emit nudgeRequested and field drops emit
 * fieldDropped, leaving those template changes to the receiver. The selection is kept in choosing
 * order in m_selectionOrder, and the rulers, grid and guides are all drawn from m_areas.
 */
#include "DesignerCanvas.h"

#include "DesignerElementItem.h"
#include "DesignerPlacement.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {
// This is the vertical space in scene pixels between one band's area and the next band's caption
// strip.
constexpr double bandGapPx = 6;
constexpr int rulerPx = 18;
constexpr double minimumZoom = 0.25;
constexpr double maximumZoom = 8.0;
constexpr double guideReachPx = 2.0; // edges this close (in scene pixels, 0.5 mm) line up

QString bandCaption(const ReportBand &band, bool child)
{
    QString text = designerBandKindName(band.kind);
    if (child)
        text.prepend(QStringLiteral("↳ "));
    if (band.kind == ReportBand::Kind::Detail && !band.dataView.isEmpty())
        text += QStringLiteral(" (%1)").arg(band.dataView);
    return text;
}
}

// A ruler in millimetres beside the canvas: along the top from the left
// margin, along the left from the top of each band.
class DesignerRuler : public QWidget {
public:
    // The ruler is a child of the canvas widget, not of the viewport. placeRulers lays it over the
    // viewport margins.
    DesignerRuler(DesignerCanvas *canvas, Qt::Orientation orientation)
        : QWidget(canvas), m_canvas(canvas), m_orientation(orientation)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xf0, 0xf0, 0xf0));
        painter.setPen(Qt::darkGray);
        QFont font = painter.font();
        font.setPixelSize(9);
        painter.setFont(font);
        // This is the number of screen pixels per millimetre: the scene scale times the zoom.
        const double pxPerMm = DesignerCanvas::pxPerMm * m_canvas->zoom();
        // Labels every 10 mm, or every 50 mm when zoomed far out.
        const int labelEvery = pxPerMm < 2 ? 50 : 10;
        const auto ticks = [&](double originPx, double lengthMm) {
            for (int mm = 0; mm <= int(lengthMm); ++mm) {
                const double at = originPx + mm * pxPerMm;
                // A tick is full length at a label, half length every 5 mm and a quarter
                // otherwise. Below 2 px per mm only the multiples of 5 are drawn.
                const int size = mm % labelEvery == 0 ? rulerPx : mm % 5 == 0 ? rulerPx / 2 : rulerPx / 4;
                if (pxPerMm < 2 && mm % 5 != 0)
                    continue;
                if (m_orientation == Qt::Horizontal) {
                    painter.drawLine(QPointF(at, rulerPx - size), QPointF(at, rulerPx));
                    if (mm % labelEvery == 0)
                        painter.drawText(QPointF(at + 2, 9), QString::number(mm));
                } else {
                    painter.drawLine(QPointF(rulerPx - size, at), QPointF(rulerPx, at));
                    if (mm % labelEvery == 0 && mm > 0)
                        painter.drawText(QPointF(1, at - 2), QString::number(mm));
                }
            }
        };
        if (m_orientation == Qt::Horizontal) {
            // mapFromScene gives viewport coordinates. The top ruler begins rulerPx to the left of
            // the viewport, so rulerPx is added to line scene x 0 up with the page.
            const double left = m_canvas->mapFromScene(QPointF(0, 0)).x() + rulerPx;
            ticks(left, m_canvas->m_report->page.contentSizeMm().width());
        } else {
            for (const auto &[area, ref] : std::as_const(m_canvas->m_areas)) {
                Q_UNUSED(ref);
                // No offset is needed vertically, because the left ruler starts rulerPx down, just
                // as the viewport does.
                const double top = m_canvas->mapFromScene(area->scenePos()).y();
                painter.save();
                // The clip keeps each band's ticks within its area. Every band restarts at 0 mm,
                // and the captions and gaps stay blank.
                painter.setClipRect(QRectF(0, top, rulerPx, area->rect().height() * m_canvas->zoom()));
                ticks(top, area->rect().height() / DesignerCanvas::pxPerMm);
                painter.restore();
            }
        }
    }

private:
    DesignerCanvas *m_canvas;
    Qt::Orientation m_orientation;
};

DesignerCanvas::DesignerCanvas(ReportTemplate *report, QWidget *parent)
    : QGraphicsView(parent), m_report(report), m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(QColor(0xd0, 0xd0, 0xd0));
    // A press on an empty spot draws a rubber band that selects elements.
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    // These margins leave room for the two rulers beside the viewport.
    setViewportMargins(rulerPx, rulerPx, 0, 0);
    m_top = new DesignerRuler(this, Qt::Horizontal);
    m_left = new DesignerRuler(this, Qt::Vertical);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &DesignerCanvas::onSelectionChanged);
    rebuild();
}

DesignerCanvas::~DesignerCanvas()
{
    // The scene empties itself after this body; its selection changes then
    // must not reach panels that may be gone already.
    m_scene->blockSignals(true);
}

void DesignerCanvas::rebuild()
{
    // The single selection is read before clearing. The clear runs with signals blocked so that
    // onSelectionChanged can't empty m_selectionOrder, which is then used below to choose the
    // elements again.
    const DesignerElementRef selected = selectedElement();
    {
        const QSignalBlocker block(m_scene);
        m_scene->clear();
    }
    // These containers point at items the clear has just deleted.
    m_bandItems.clear();
    m_areas.clear();
    m_elements.clear();

    // The page is drawn at least 20 mm wide.
    const double widthPx = qMax(20.0, m_report->page.contentSizeMm().width()) * pxPerMm;
    double y = 0;
    for (const DesignerBandRef &ref : DesignerBandRef::displayOrder(*m_report)) {
        const ReportBand &band = *ref.in(*m_report);
        // The strip keeps position 0 with its rectangle at y, so its caption text is placed at y +
        // 1.
        auto *strip = m_scene->addRect(0, y, widthPx, captionPx, Qt::NoPen, QColor(0xa8, 0xb8, 0xc8));
        QString captionText = bandCaption(band, ref.child >= 0);
        if (const ReportGroup *group = ref.groupIn(*m_report))
            captionText += QStringLiteral(" [%1]").arg(group->column);
        auto *caption = new QGraphicsSimpleTextItem(captionText, strip);
        caption->setPos(4, y + 1);
        m_bandItems.insert(strip, ref);
        y += captionPx;

        // At least 1 px, so a zero-height band still has an area to drop into and click.
        const double heightPx = qMax(1.0, band.heightMm * pxPerMm);
        // The area's rectangle starts at 0 and is moved with setPos. Element items therefore use
        // band-local coordinates, and bandAt and the rulers depend on the area's scenePos.
        auto *area = m_scene->addRect(0, 0, widthPx, heightPx, QPen(Qt::gray, 0),
                                      ref == m_currentBand ? QColor(0xff, 0xfd, 0xe8) : QColor(Qt::white));
        area->setPos(0, y);
        // Elements may reach past the band's edge; they stay visible.
        m_bandItems.insert(area, ref);
        m_areas.append({area, ref});
        for (int i = 0; i < band.elements.size(); ++i) {
            // Each item gets its (band, index) ref, the callback that sends finished moves to
            // commit, and the snapping function.
            auto *item = new DesignerElementItem(
                {ref, i}, band.elements.at(i), pxPerMm,
                [this](const DesignerElementItem::Moves &moves) { commit(moves); },
                [this](double mm) { return snapMm(mm); }, area);
            if (m_shownText)
                item->setShownText(m_shownText(band.elements.at(i)));
            // Hidden refs are kept across rebuilds, so items made again stay hidden.
            item->setVisible(!m_hidden.contains(item->ref()));
            m_elements.append(item);
        }
        y += heightPx + bandGapPx;
    }
    // A 10 px margin surrounds the bands.
    m_scene->setSceneRect(-10, -10, widthPx + 20, qMax(y, 10.0) + 20);
    // A multi-selection is restored in its saved order. Otherwise the single element noted before
    // the clear is selected again.
    const QList<DesignerElementRef> chosen = m_selectionOrder;
    m_selectionOrder.clear();
    if (!chosen.isEmpty())
        selectElements(chosen);
    else if (selected.isValid())
        select(selected);
    markProblems();
    m_top->update();
    m_left->update();
}

void DesignerCanvas::refreshElement(const DesignerElementRef &ref)
{
    const ReportElement *element = ref.in(*m_report);
    DesignerElementItem *item = itemFor(ref);
    if (element && item) {
        item->update(*element);
        item->setShownText(m_shownText ? m_shownText(*element) : QString());
    }
    markProblems();
}

void DesignerCanvas::setElementHidden(const DesignerElementRef &ref, bool hidden)
{
    // Removing first keeps the ref from appearing twice.
    m_hidden.removeAll(ref);
    if (hidden)
        m_hidden.append(ref);
    if (DesignerElementItem *item = itemFor(ref)) {
        item->setVisible(!hidden);
        // Hidden items are deselected so the selection never holds something invisible.
        if (hidden)
            item->setSelected(false);
    }
}

void DesignerCanvas::clearHidden()
{
    m_hidden.clear();
    for (DesignerElementItem *item : std::as_const(m_elements))
        item->setVisible(true);
}

void DesignerCanvas::markProblems()
{
    // Problems are recomputed for the whole template. Each item shows the description of the last
    // problem that matches its ref, or an empty text that clears the mark.
    const QList<DesignerPlacement::Problem> problems = DesignerPlacement::problems(*m_report, m_names ? m_names() : nullptr);
    const bool roll = m_report->page.isRoll();
    for (DesignerElementItem *item : std::as_const(m_elements)) {
        QString text;
        for (const DesignerPlacement::Problem &p : problems)
            if (p.ref == item->ref())
                text = DesignerPlacement::describe(p, roll);
        item->setProblem(text);
    }
}

void DesignerCanvas::setShownText(ShownText shownText)
{
    m_shownText = std::move(shownText);
    rebuild();
}

DesignerElementItem *DesignerCanvas::itemFor(const DesignerElementRef &ref) const
{
    // This is a linear search over every element item.
    for (DesignerElementItem *item : m_elements)
        if (item->ref() == ref)
            return item;
    return nullptr;
}

void DesignerCanvas::select(const DesignerElementRef &ref)
{
    selectElements(ref.isValid() ? QList<DesignerElementRef>{ref} : QList<DesignerElementRef>());
}

void DesignerCanvas::selectElements(const QList<DesignerElementRef> &refs)
{
    {
        const QSignalBlocker block(m_scene);
        m_scene->clearSelection();
        m_selectionOrder.clear();
        for (const DesignerElementRef &ref : refs)
            if (DesignerElementItem *item = itemFor(ref)) {
                item->setSelected(true);
                m_selectionOrder.append(ref);
            }
    }
    // The view scrolls to the first element chosen. value(0) gives a default ref when nothing was
    // found.
    if (DesignerElementItem *item = itemFor(m_selectionOrder.value(0)))
        ensureVisible(item);
    // The handler is called by hand because the scene's signal was blocked. It finds
    // m_selectionOrder already in order and emits selectionMoved.
    onSelectionChanged();
}

QList<DesignerElementRef> DesignerCanvas::selectedElements() const { return m_selectionOrder; }

DesignerElementRef DesignerCanvas::selectedElement() const
{
    const QList<QGraphicsItem *> items = m_scene->selectedItems();
    // The result is invalid when none or several items are selected.
    if (items.size() != 1)
        return {};
    const auto *item = dynamic_cast<const DesignerElementItem *>(items.first());
    return item ? item->ref() : DesignerElementRef();
}

void DesignerCanvas::setCurrentBand(const DesignerBandRef &band)
{
    if (band == m_currentBand)
        return;
    m_currentBand = band;
    for (const auto &[area, ref] : std::as_const(m_areas))
        area->setBrush(ref == band ? QColor(0xff, 0xfd, 0xe8) : QColor(Qt::white));
    emit currentBandChanged();
}

void DesignerCanvas::setGridStepMm(double mm)
{
    // The grid step is held within 0.1 to 50 mm.
    m_gridStepMm = qBound(0.1, mm, 50.0);
    viewport()->update();
}

void DesignerCanvas::setGridVisible(bool on)
{
    m_gridVisible = on;
    viewport()->update();
}

double DesignerCanvas::snapMm(double mm) const
{
    const double step = m_snap ? m_gridStepMm : fineStepMm;
    // Rounded again to 0.001 mm, so that steps like 0.1 give tidy numbers.
    return std::round(std::round(mm / step) * step * 1000.0) / 1000.0;
}

void DesignerCanvas::setZoom(double zoom)
{
    zoom = qBound(minimumZoom, zoom, maximumZoom);
    // Nothing happens when the bounded zoom equals the current one, so no signal is emitted for
    // it.
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    setTransform(QTransform::fromScale(zoom, zoom));
    m_top->update();
    m_left->update();
    emit zoomChanged(zoom);
}

void DesignerCanvas::fitWidth()
{
    const double sceneWidth = m_scene->sceneRect().width();
    // When the scroll bar is not yet showing, its width is reserved because the new zoom may bring
    // it in. Two more pixels are left spare.
    const int scrollBar = verticalScrollBar()->isVisible() ? 0 : verticalScrollBar()->sizeHint().width();
    if (sceneWidth > 0)
        setZoom((viewport()->width() - scrollBar - 2) / sceneWidth);
}

QPair<DesignerBandRef, QPointF> DesignerCanvas::bandAt(const QPoint &viewportPos) const
{
    const QPointF scenePos = mapToScene(viewportPos);
    // Areas are tested in display order. The hit gives the band and the point in millimetres from
    // the area's top-left, and a miss gives an invalid ref.
    for (const auto &[area, ref] : m_areas) {
        const QPointF local = area->mapFromScene(scenePos);
        if (area->rect().contains(local))
            return {ref, local / pxPerMm};
    }
    return {{}, {}};
}

void DesignerCanvas::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    placeRulers();
}

void DesignerCanvas::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    m_top->update();
    m_left->update();
}

void DesignerCanvas::placeRulers()
{
    const QRect inside = contentsRect();
    m_top->setGeometry(inside.left(), inside.top(), inside.width(), rulerPx);
    m_left->setGeometry(inside.left(), inside.top() + rulerPx, rulerPx, inside.height() - rulerPx);
}

void DesignerCanvas::drawForeground(QPainter *painter, const QRectF &rect)
{
    Q_UNUSED(rect);
    if (m_gridVisible) {
        // Lines closer than a few pixels on screen would grey the band
        // over; then every fifth (or tenth) line is drawn.
        double step = m_gridStepMm * pxPerMm;
        // A step below 6 screen pixels is multiplied by 5 until it is wider. For example, a 2 px
        // step at zoom 1 becomes 10 px.
        while (step * m_zoom < 6)
            step *= 5;
        painter->save();
        painter->setPen(QPen(QColor(0, 0, 0, 28), 0));
        for (const auto &[area, ref] : std::as_const(m_areas)) {
            Q_UNUSED(ref);
            // The half-pixel inset keeps the grid lines inside each area's border.
            const QRectF r = area->sceneBoundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
            for (double x = r.left() + step; x < r.right(); x += step)
                painter->drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
            for (double y = r.top() + step; y < r.bottom(); y += step)
                painter->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
        painter->restore();
    }
    if (!m_guides.isEmpty()) {
        painter->save();
        painter->setPen(QPen(QColor(230, 0, 140), 0, Qt::DashLine));
        for (const QLineF &guide : std::as_const(m_guides))
            painter->drawLine(guide);
        painter->restore();
    }
}

void DesignerCanvas::updateGuides()
{
    // Guides are rebuilt from nothing on every drag move.
    m_guides.clear();
    const QList<QGraphicsItem *> selected = m_scene->selectedItems();
    if (selected.isEmpty())
        return;
    const QRectF scene = m_scene->sceneRect();
    const auto edges = [](const QRectF &r, Qt::Orientation o) {
        return o == Qt::Vertical ? QList<double>{r.left(), r.center().x(), r.right()}
                                 : QList<double>{r.top(), r.center().y(), r.bottom()};
    };
    for (DesignerElementItem *other : std::as_const(m_elements)) {
        if (other->isSelected())
            continue;
        // Both rectangles are mapped to the scene because items in different bands have different
        // parents.
        const QRectF o = other->mapRectToScene(other->rect());
        for (QGraphicsItem *moving : selected) {
            auto *item = dynamic_cast<DesignerElementItem *>(moving);
            if (!item)
                continue;
            const QRectF m = item->mapRectToScene(item->rect());
            // The left, centre and right of each selected item are compared with those of every
            // other element. Each near match adds a full-height dashed line at the other element's
            // edge, so the same line may be added more than once.
            for (double a : edges(m, Qt::Vertical))
                for (double b : edges(o, Qt::Vertical))
                    if (std::abs(a - b) < guideReachPx)
                        m_guides.append(QLineF(b, scene.top(), b, scene.bottom()));
            for (double a : edges(m, Qt::Horizontal))
                for (double b : edges(o, Qt::Horizontal))
                    if (std::abs(a - b) < guideReachPx)
                        m_guides.append(QLineF(scene.left(), b, scene.right(), b));
        }
    }
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    // Guides are worked out only while the left button is held, that is, during a drag.
    if (event->buttons() & Qt::LeftButton) {
        updateGuides();
        viewport()->update();
    }
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    QGraphicsView::mouseReleaseEvent(event);
    // Releasing the button clears the guides.
    if (!m_guides.isEmpty()) {
        m_guides.clear();
        viewport()->update();
    }
}

void DesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    // Shift gives the fine step; otherwise the grid step is used.
    const double step = fine ? fineStepMm : m_gridStepMm;
    QPointF delta;
    switch (event->key()) {
    case Qt::Key_Left: delta = {-step, 0}; break;
    case Qt::Key_Right: delta = {step, 0}; break;
    case Qt::Key_Up: delta = {0, -step}; break;
    case Qt::Key_Down: delta = {0, step}; break;
    default:
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // With nothing selected, the arrow keys go to the view and scroll it.
    if (m_selectionOrder.isEmpty()) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
    // The canvas doesn't move anything itself; the receiver of nudgeRequested applies the step.
    emit nudgeRequested(delta);
}

void DesignerCanvas::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch is 120 units. Smaller deltas give 0 steps and are ignored, but the event is
        // still consumed.
        const int steps = event->angleDelta().y() / 120;
        if (steps > 0)
            zoomIn();
        else if (steps < 0)
            zoomOut();
        event->accept();
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(fieldMimeType))
        event->acceptProposedAction();
    else
        QGraphicsView::dragEnterEvent(event);
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(fieldMimeType)) {
        // A field drag is accepted only over a band area, so the cursor shows where a drop would
        // fail.
        if (bandAt(event->position().toPoint()).first.isValid())
            event->acceptProposedAction();
        else
            event->ignore();
        return;
    }
    QGraphicsView::dragMoveEvent(event);
}

void DesignerCanvas::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(fieldMimeType)) {
        QGraphicsView::dropEvent(event);
        return;
    }
    // The payload must be exactly two UTF-8 lines; they are passed on in that order.
    const QStringList parts = QString::fromUtf8(event->mimeData()->data(fieldMimeType)).split(QLatin1Char('\n'));
    const auto [band, mm] = bandAt(event->position().toPoint());
    if (parts.size() != 2 || !band.isValid()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The drop point is snapped like any other position.
    emit fieldDropped(band, QPointF(snapMm(mm.x()), snapMm(mm.y())), parts.at(0), parts.at(1));
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    // A click on a band (or its caption, or an element in it) makes it the
    // band that new elements go into.
    for (QGraphicsItem *hit : items(event->pos())) {
        for (QGraphicsItem *it = hit; it; it = it->parentItem())
            if (m_bandItems.contains(it)) {
                setCurrentBand(m_bandItems.value(it));
                // The base handler still runs, so selecting and rubber-band dragging work as
                // usual.
                QGraphicsView::mousePressEvent(event);
                return;
            }
    }
    QGraphicsView::mousePressEvent(event);
}

void DesignerCanvas::commit(const QList<QPair<DesignerElementItem *, QRectF>> &moves)
{
    // Each move pairs an item with its new rectangle in millimetres. The item is then redrawn from
    // the stored element.
    for (const auto &[item, rectMm] : moves)
        if (ReportElement *element = item->ref().in(*m_report)) {
            element->rectMm = rectMm;
            item->update(*element);
        }
    markProblems();
    emit elementsEdited();
}

void DesignerCanvas::onSelectionChanged()
{
    // Keep the order in which elements were chosen: the first one is the
    // reference for "same width" and the like.
    QList<DesignerElementRef> now;
    for (QGraphicsItem *item : m_scene->selectedItems())
        if (auto *element = dynamic_cast<DesignerElementItem *>(item))
            now.append(element->ref());
    // Deselected refs drop out and newly selected ones go to the end. Choosing A, B and C and then
    // deselecting B leaves A, C.
    m_selectionOrder.removeIf([&](const DesignerElementRef &ref) { return !now.contains(ref); });
    for (const DesignerElementRef &ref : std::as_const(now))
        if (!m_selectionOrder.contains(ref))
            m_selectionOrder.append(ref);
    const DesignerElementRef selected = selectedElement();
    // A single selection makes its element's band the current band.
    if (selected.isValid())
        setCurrentBand(selected.band);
    emit selectionMoved();
}
