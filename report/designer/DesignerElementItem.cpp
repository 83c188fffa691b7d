#include "DesignerElementItem.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace {
// Points per millimetre: fonts are sized in points, the page in mm.
constexpr double pointsPerMm = 72.0 / 25.4;
}

DesignerElementItem::DesignerElementItem(const DesignerElementRef &ref, const ReportElement &element, double pxPerMm,
                                         Commit commit, QGraphicsItem *parent)
    : QGraphicsRectItem(parent), m_ref(ref), m_pxPerMm(pxPerMm), m_commit(std::move(commit))
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    update(element);
}

void DesignerElementItem::update(const ReportElement &element)
{
    prepareGeometryChange();
    m_element = element;
    m_image = element.kind == ReportElement::Kind::Image && !element.imageData.isEmpty()
                  ? QImage::fromData(element.imageData)
                  : QImage();
    const QRectF r = element.rectMm;
    setPos(r.x() * m_pxPerMm, r.y() * m_pxPerMm);
    setRect(0, 0, qMax(minimumPx, r.width() * m_pxPerMm), qMax(minimumPx, r.height() * m_pxPerMm));
    QGraphicsRectItem::update();
}

QRectF DesignerElementItem::boundingRect() const
{
    // Strokes are centred on the edges: room for half of a wide pen.
    const double margin = qMax(2.0, m_element.penWidthMm * m_pxPerMm / 2 + 1);
    return rect().adjusted(-margin, -margin, margin, margin);
}

QRectF DesignerElementItem::handleRect() const
{
    const QRectF r = rect();
    return QRectF(r.right() - handlePx / 2, r.bottom() - handlePx / 2, handlePx, handlePx);
}

QString DesignerElementItem::caption() const
{
    switch (m_element.kind) {
    case ReportElement::Kind::Label:
        return m_element.text;
    case ReportElement::Kind::Field:
        return QStringLiteral("[%1.%2]").arg(m_element.dataView, m_element.column);
    case ReportElement::Kind::Expression:
        return QStringLiteral("=%1").arg(m_element.expression);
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
    const double penPx = qMax(1.0, m_element.penWidthMm * m_pxPerMm);
    painter->save();
    switch (m_element.kind) {
    case ReportElement::Kind::Line:
        painter->setPen(QPen(m_element.color, penPx));
        painter->drawLine(QPointF(0, 0), QPointF(m_element.rectMm.width() * m_pxPerMm, m_element.rectMm.height() * m_pxPerMm));
        break;
    case ReportElement::Kind::Rectangle:
        painter->setPen(QPen(m_element.color, penPx));
        painter->drawRect(r);
        break;
    case ReportElement::Kind::Image:
        if (!m_image.isNull())
            painter->drawImage(r, m_image);
        painter->setPen(QPen(Qt::gray, 0, Qt::DotLine));
        painter->drawRect(r);
        if (m_image.isNull())
            painter->drawText(r, Qt::AlignCenter, caption());
        break;
    default: {
        QFont font = m_element.font.toQFont();
        // The scene is in pixels at m_pxPerMm; size the font to match.
        font.setPixelSize(qMax(1, qRound(m_element.font.pointSize / pointsPerMm * m_pxPerMm)));
        painter->setFont(font);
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
    setCursor(isSelected() && handleRect().contains(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
    QGraphicsRectItem::hoverMoveEvent(event);
}

void DesignerElementItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    m_resizing = event->button() == Qt::LeftButton && isSelected() && handleRect().contains(event->pos());
    m_pressPos = event->scenePos();
    m_pressSize = rect().size();
    if (m_resizing) {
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
    setRect(0, 0, qMax(minimumPx, m_pressSize.width() + delta.x()), qMax(minimumPx, m_pressSize.height() + delta.y()));
}

void DesignerElementItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const bool resized = m_resizing;
    m_resizing = false;
    QGraphicsRectItem::mouseReleaseEvent(event);
    QRectF mm(snap(pos().x() / m_pxPerMm), snap(pos().y() / m_pxPerMm), m_element.rectMm.width(),
              m_element.rectMm.height());
    if (resized)
        mm.setSize(QSizeF(snap(rect().width() / m_pxPerMm), snap(rect().height() / m_pxPerMm)));
    if (mm != m_element.rectMm && m_commit)
        m_commit(this, mm);
}

QVariant DesignerElementItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // An element stays inside its band's left and top edges.
    if (change == ItemPositionChange) {
        QPointF p = value.toPointF();
        p.setX(qMax(0.0, p.x()));
        p.setY(qMax(0.0, p.y()));
        return p;
    }
    return QGraphicsRectItem::itemChange(change, value);
}

double DesignerElementItem::snap(double mm) { return qRound(mm / gridMm) * gridMm; }
