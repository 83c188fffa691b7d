/*
 * Draws one report element on a QGraphicsRectItem scaled by m_pxPerMm, keeping its own copy of the
 * element. update() re-reads the model (pixel position and size, the decoded image, and through
 * refreshBarcode the bar code's data and symbol), while setShownText and setProblem layer a sample
 * value and a warning on top of it. The base class moves the item, except when a press lands on
 * the selection handle, where the mouse handlers resize the rect themselves. On release placedMm
 * turns pixels back into snapped millimetres, and every changed rectangle goes to the commit
 * function in one call.
 */
#include "DesignerElementItem.h"

#include "report/Expression.h"
#include "report/ValueFormat.h"

#include "util/Clock.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {
// Points per millimetre: fonts are sized in points, the page in mm.
constexpr double pointsPerMm = 72.0 / 25.4;

// An expression that refers to no parameter and no data gives the same
// value in the designer as in print.
class ConstantScope : public ExpressionScope {
public:
    QVariant parameter(const QString &) const override { return {}; }
    QVariant field(const QString &, const QString &) const override { return {}; }
    // An expression using the page number or count shows 1 of 1 here.
    int pageNumber() const override { return 1; }
    int pageCount() const override { return 1; }
    QDateTime now() const override { return Clock::current().now(); }
};

// What a bar code shows while its data is a formula: a value the
// symbology takes, so that its size on the page can be judged.
QString standIn(Barcode::Symbology symbology)
{
    switch (symbology) {
    case Barcode::Symbology::Ean13: return QStringLiteral("789123456789");
    case Barcode::Symbology::Qr:
    case Barcode::Symbology::DataMatrix: return QStringLiteral("Bandeli");
    // Any symbology not listed, Code128 included, gets this six-digit value.
    default: return QStringLiteral("123456");
    }
}
}

DesignerElementItem::DesignerElementItem(const DesignerElementRef &ref, const ReportElement &element, double pxPerMm,
                                         Commit commit, Snap snap, QGraphicsItem *parent)
    : QGraphicsRectItem(parent), m_ref(ref), m_pxPerMm(pxPerMm), m_commit(std::move(commit)), m_snap(std::move(snap))
{
    // ItemSendsGeometryChanges is what makes itemChange receive ItemPositionChange; without it the
    // clamp to the band's left and top edges never runs.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    // Hover events drive hoverMoveEvent's choice between the move and resize cursors.
    setAcceptHoverEvents(true);
    update(element);
}

void DesignerElementItem::update(const ReportElement &element)
{
    // boundingRect depends on rect() and on the pen width, so the scene must be told before either
    // changes, or it keeps a stale area and leaves traces when repainting.
    prepareGeometryChange();
    m_element = element;
    // Decoded once here rather than in every paint; empty or undecodable data leaves a null image,
    // and paint then shows the caption instead.
    m_image = element.kind == ReportElement::Kind::Image && !element.imageData.isEmpty()
                  ? QImage::fromData(element.imageData)
                  : QImage();
    const QRectF r = element.rectMm;
    setPos(r.x() * m_pxPerMm, r.y() * m_pxPerMm);
    // minimumPx keeps degenerate elements clickable: the default 40 × 0 mm line at 4 px/mm becomes
    // 160 × 3 px.
    setRect(0, 0, qMax(minimumPx, r.width() * m_pxPerMm), qMax(minimumPx, r.height() * m_pxPerMm));
    // Must follow setRect: the symbol is sized from the element's rectangle.
    refreshBarcode();
    QGraphicsRectItem::update();
}

void DesignerElementItem::setShownText(const QString &text)
{
    m_shown = text;
    refreshBarcode();
    QGraphicsRectItem::update();
}

void DesignerElementItem::setProblem(const QString &text)
{
    // Unchanged text skips both the tooltip rebuild and the repaint.
    if (text == m_problem)
        return;
    m_problem = text;
    // trimmed() drops the joining space when the problem text is empty.
    setToolTip(m_barcodeError.isEmpty() ? text : QStringLiteral("%1 %2").arg(m_barcodeError, text).trimmed());
    QGraphicsRectItem::update();
}

void DesignerElementItem::refreshBarcode()
{
    // Cleared on every call, so an element that stopped being a bar code, or whose data became
    // empty, keeps no old symbol or error.
    m_barcodeData.clear();
    m_barcodeError.clear();
    m_symbol = {};
    if (m_element.kind != ReportElement::Kind::Barcode)
        return;
    Barcode::Symbology symbology = Barcode::Symbology::Code128;
    if (!Barcode::fromName(m_element.symbology, &symbology)) {
        m_barcodeError = QStringLiteral("Tipo de código de barras desconhecido \"%1\".").arg(m_element.symbology);
        return;
    }
    if (!m_shown.isNull()) {
        m_barcodeData = m_shown;
    } else {
        Expression constant;
        QString error;
        if (m_element.column.isEmpty() && Expression::parse(m_element.expression, &constant, &error)
            && !constant.isEmpty() && constant.parameters().isEmpty() && constant.views().isEmpty()) {
            try {
                m_barcodeData = ValueFormat::apply(constant.evaluate(ConstantScope()), m_element.format);
            } catch (...) {
                m_barcodeData = standIn(symbology);
            }
        } else {
            m_barcodeData = standIn(symbology);
        }
    }
    if (m_barcodeData.isEmpty())
        return; // prints nothing, as an empty field does
    const double textMm = m_element.showText ? m_element.font.pointSize / pointsPerMm * 1.25 : 0;
    // Room for the text under the symbol, but the symbol keeps at least half the height: a 10 pt
    // font takes 10 / 2.835 × 1.25 ≈ 4.41 mm, so a 40 × 12 mm box gives a 40 × 7.59 mm symbol, and
    // a 5 mm tall one gives 2.5 mm rather than 0.59 mm.
    m_symbolBoxMm = QSizeF(m_element.rectMm.width(), qMax(m_element.rectMm.height() / 2, m_element.rectMm.height() - textMm));
    QString error;
    if (!Barcode::draw(symbology, m_barcodeData, m_symbolBoxMm, &m_symbol, &error))
        m_barcodeError = QStringLiteral("Código de barras recusado: %1").arg(error);
    // Set here as well because the bar code error may have changed, while setProblem only rebuilds
    // the tooltip when the problem text itself changes.
    setToolTip(m_barcodeError.isEmpty() ? m_problem : QStringLiteral("%1 %2").arg(m_barcodeError, m_problem).trimmed());
}

void DesignerElementItem::paintBarcode(QPainter *painter, const QRectF &r)
{
    if (!m_barcodeError.isEmpty()) {
        // The library's reason, on the element, in red.
        painter->setPen(QPen(QColor(220, 0, 0), 0));
        painter->drawRect(r);
        QFont font = painter->font();
        // The error text is 2.2 mm tall in scene pixels, but never under 6 px.
        font.setPixelSize(qMax(6, int(2.2 * m_pxPerMm)));
        painter->setFont(font);
        painter->drawText(r.adjusted(2, 1, -2, -1), Qt::AlignCenter | Qt::TextWordWrap, m_barcodeError);
        return;
    }
    painter->setPen(QPen(Qt::lightGray, 0, Qt::DotLine));
    painter->drawRect(r);
    // m_symbol is reset before drawing, so empty data or a refused draw leaves no path and only
    // the dotted box shows.
    if (m_symbol.pathMm.isEmpty() || m_symbolBoxMm.isEmpty())
        return;
    // The symbol was drawn for the element's box; while the handle drags
    // the box it follows by scaling.
    const double sx = r.width() / (m_element.rectMm.width() * m_pxPerMm);
    const double sy = r.height() / (m_element.rectMm.height() * m_pxPerMm);
    // The path is in millimetres; the transform scales it to pixels and by the drag ratio, so at 4
    // px/mm a 40 mm box dragged from 160 to 240 px wide gives sx = 1.5.
    const QTransform toScene = QTransform::fromScale(m_pxPerMm * sx, m_pxPerMm * sy);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_element.color);
    painter->drawPath(toScene.map(m_symbol.pathMm));
    if (m_element.showText) {
        painter->setPen(m_element.color);
        painter->setFont(sceneFont());
        // The text starts below the symbol box, scaled by the same sy, so it stays under the bars
        // while the handle drags.
        const double top = m_symbolBoxMm.height() * m_pxPerMm * sy;
        painter->drawText(QRectF(r.left(), top, r.width(), r.height() - top), Qt::AlignHCenter | Qt::AlignTop,
                          m_symbol.text);
    }
}

QFont DesignerElementItem::sceneFont() const
{
    QFont font = m_element.font.toQFont();
    // The scene is in pixels at m_pxPerMm; size the font to match.
    font.setPixelSize(qMax(1, qRound(m_element.font.pointSize / pointsPerMm * m_pxPerMm)));
    return font;
}

bool DesignerElementItem::textOverflows() const
{
    switch (m_element.kind) {
    case ReportElement::Kind::Label:
    case ReportElement::Kind::Field:
    case ReportElement::Kind::Expression:
        break;
    default:
        return false;
    }
    // A formula's width says nothing about the printed text's; labels and
    // sample values do.
    if (m_element.kind != ReportElement::Kind::Label && m_shown.isNull())
        return false;
    const QString text = caption();
    if (text.isEmpty())
        return false;
    const QFontMetricsF metrics(sceneFont());
    const QRectF r = rect();
    if (m_element.wordWrap) // wrapped text makes its band grow in print: only a word too wide is cut
        return metrics.boundingRect(r, Qt::TextWordWrap, text).width() > r.width() + 0.5;
    // Without wrapping, the text is laid out in a near-unbounded box, so it stays on one line; the
    // 0.5 px slack avoids flagging text that fits up to rounding.
    return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), 0, text).width() > r.width() + 0.5;
}

QRectF DesignerElementItem::boundingRect() const
{
    // Strokes are centred on the edges: room for half of a wide pen.
    const double margin = qMax(2.0, m_element.penWidthMm * m_pxPerMm / 2 + 1);
    // A 2 mm pen at 4 px/mm gives 2 × 4 / 2 + 1 = 5 px on each side; thin pens keep the 2 px
    // minimum.
    return rect().adjusted(-margin, -margin, margin, margin);
}

QRectF DesignerElementItem::handleRect() const
{
    const QRectF r = rect();
    // Centred on the bottom-right corner, so half of the handle lies outside rect().
    return QRectF(r.right() - handlePx / 2, r.bottom() - handlePx / 2, handlePx, handlePx);
}

QString DesignerElementItem::caption() const
{
    // A sample value replaces the caption for every kind but Image, which shows its picture or its
    // placeholder.
    if (!m_shown.isNull() && m_element.kind != ReportElement::Kind::Image)
        return m_shown;
    switch (m_element.kind) {
    case ReportElement::Kind::Label:
        return m_element.text;
    case ReportElement::Kind::Field:
        return QStringLiteral("[%1.%2]").arg(m_element.dataView, m_element.column);
    case ReportElement::Kind::Expression:
        return QStringLiteral("=%1").arg(m_element.expression);
    case ReportElement::Kind::Barcode:
        return m_element.column.isEmpty() ? QStringLiteral("=%1").arg(m_element.expression)
                                          : QStringLiteral("[%1.%2]").arg(m_element.dataView, m_element.column);
    case ReportElement::Kind::Image:
        return m_element.column.isEmpty() ? QStringLiteral("Imagem") : QStringLiteral("[%1.%2]").arg(m_element.dataView, m_element.column);
    default:
        return {};
    }
}

void DesignerElementItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Q_UNUSED(option);
    Q_UNUSED(widget);
    const QRectF r = rect();
    // At least 1 px, so that thin pens stay visible at small scales.
    const double penPx = qMax(1.0, m_element.penWidthMm * m_pxPerMm);
    painter->save();
    switch (m_element.kind) {
    case ReportElement::Kind::Line:
        painter->setPen(QPen(m_element.color, penPx));
        // Drawn from the model's size rather than r, so that a zero-height line stays horizontal
        // even though its rect is minimumPx tall.
        painter->drawLine(QPointF(0, 0), QPointF(m_element.rectMm.width() * m_pxPerMm, m_element.rectMm.height() * m_pxPerMm));
        break;
    case ReportElement::Kind::Rectangle:
        painter->setPen(QPen(m_element.color, penPx));
        painter->drawRect(r);
        break;
    case ReportElement::Kind::Barcode:
        paintBarcode(painter, r);
        break;
    case ReportElement::Kind::Image:
        // With stretch the picture fills the box, whatever its proportions.
        if (!m_image.isNull() && m_element.stretch) {
            painter->drawImage(r, m_image);
        } else if (!m_image.isNull()) {
            // As in print: the picture keeps its proportions inside the box.
            QSizeF size = m_image.size();
            size.scale(r.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(r.center());
            painter->drawImage(target, m_image);
        }
        painter->setPen(QPen(Qt::gray, 0, Qt::DotLine));
        painter->drawRect(r);
        // The caption names the image's source only while there is no picture to show.
        if (m_image.isNull())
            painter->drawText(r, Qt::AlignCenter, caption());
        break;
    default: {
        painter->setFont(sceneFont());
        painter->setPen(QPen(Qt::lightGray, 0, Qt::DotLine));
        painter->drawRect(r);
        painter->setPen(m_element.color);
        int flags = Qt::AlignVCenter | (m_element.wordWrap ? Qt::TextWordWrap : 0);
        flags |= m_element.align == ReportElement::Align::Center  ? Qt::AlignHCenter
                 : m_element.align == ReportElement::Align::Right ? Qt::AlignRight
                                                                  : Qt::AlignLeft;
        painter->drawText(r, flags, caption());
    }
    }
    if (m_element.borders && m_element.drawsBorders()) {
        using Side = ReportElement::Side;
        painter->setPen(QPen(m_element.color, penPx));
        const ReportElement::Borders b = m_element.borders;
        if (b.testFlag(Side::Left))
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (b.testFlag(Side::Top))
            painter->drawLine(r.topLeft(), r.topRight());
        if (b.testFlag(Side::Right))
            painter->drawLine(r.topRight(), r.bottomRight());
        if (b.testFlag(Side::Bottom))
            painter->drawLine(r.bottomLeft(), r.bottomRight());
    }
    if (textOverflows()) {
        // Text that cannot fit its box is cut in print: a red edge and corner say so.
        painter->setPen(QPen(QColor(220, 0, 0), 0));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        // The corner mark is 6 px, or less for a box thinner than that, so that it stays inside.
        const double c = qMin(6.0, qMin(r.width(), r.height()));
        painter->setBrush(QColor(220, 0, 0));
        painter->drawPolygon(QPolygonF({r.topRight(), r.topRight() + QPointF(-c, 0), r.topRight() + QPointF(0, c)}));
    }
    if (!m_problem.isEmpty()) {
        // Past the usable width or over another element: framed in orange.
        painter->setPen(QPen(QColor(255, 140, 0), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r.adjusted(1, 1, -1, -1));
    }
    if (isSelected()) {
        painter->setPen(QPen(QColor(0, 120, 215), 0, Qt::DashLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->fillRect(handleRect(), QColor(0, 120, 215));
    }
    painter->restore();
}

void DesignerElementItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    // The condition matches the one in mousePressEvent, so the resize cursor shows exactly where a
    // press would resize.
    setCursor(isSelected() && handleRect().contains(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    QGraphicsRectItem::hoverMoveEvent(event);
}

void DesignerElementItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // A resize needs the left button, a selected item and a press on the handle; the pressed scene
    // position and size are the base the drag's delta is added to.
    m_resizing = event->button() == Qt::LeftButton && isSelected() && handleRect().contains(event->pos());
    m_pressPos = event->scenePos();
    m_pressSize = rect().size();
    if (m_resizing) {
        // Accepting without calling the base class keeps it from starting a move, while the item
        // still receives the move events that follow.
        event->accept();
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
}

void DesignerElementItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_resizing) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    const QPointF delta = event->scenePos() - m_pressPos;
    prepareGeometryChange();
    // The size follows the pointer from the pressed size, never under minimumPx: dragging 20 px
    // left on a 30 px wide box leaves 10 px.
    setRect(0, 0, qMax(minimumPx, m_pressSize.width() + delta.x()), qMax(minimumPx, m_pressSize.height() + delta.y()));
}

void DesignerElementItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Read and cleared before the base release, so the flag cannot outlive the gesture.
    const bool resized = m_resizing;
    m_resizing = false;
    QGraphicsRectItem::mouseReleaseEvent(event);
    // Dragging one of several selected elements moves them all.
    Moves moves;
    if (resized) {
        // A resize commits only this item, with its snapped size.
        moves.append({this, placedMm(true)});
    } else if (scene()) {
        for (QGraphicsItem *selected : scene()->selectedItems())
            if (auto *item = dynamic_cast<DesignerElementItem *>(selected))
                moves.append({item, item->placedMm(false)});
        // An item dragged while unselected is added as well, so its own move is not lost.
        if (!isSelected())
            moves.append({this, placedMm(false)});
    }
    // Moves whose snapped rectangle equals the model's are dropped, so a click without a drag
    // commits nothing.
    moves.removeIf([](const auto &move) { return move.second == move.first->m_element.rectMm; });
    if (!moves.isEmpty() && m_commit)
        m_commit(moves);
}

QRectF DesignerElementItem::placedMm(bool resized) const
{
    const auto snapped = [this](double mm) { return m_snap ? m_snap(mm) : mm; };
    // The position is snapped and the size is kept from the model unless resized; at 4 px/mm, x =
    // 83 px is 20.75 mm before snapping.
    QRectF mm(snapped(pos().x() / m_pxPerMm), snapped(pos().y() / m_pxPerMm), m_element.rectMm.width(),
              m_element.rectMm.height());
    if (resized)
        mm.setSize(QSizeF(snapped(rect().width() / m_pxPerMm), snapped(rect().height() / m_pxPerMm)));
    return mm;
}

QVariant DesignerElementItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // An element stays inside its band's left and top edges.
    if (change == ItemPositionChange) {
        QPointF p = value.toPointF();
        // Only the left and top edges are held here; right and bottom are not limited.
        p.setX(qMax(0.0, p.x()));
        p.setY(qMax(0.0, p.y()));
        return p;
    }
    return QGraphicsRectItem::itemChange(change, value);
}
