#pragma once

#include "DesignerRefs.h"

#include <QGraphicsRectItem>
#include <QImage>

#include <functional>

// One element of a band on the designer's page: drawn roughly as it
// prints, selected and moved with the mouse, resized by the handle at its
// bottom right corner. The item is a child of its band's item; its rect
// starts at (0, 0) and its position is the element's top left corner.
//
// It never writes the template itself: when a move or resize ends it hands
// the new rectangle in millimetres (rounded to the grid) to its commit
// function.
class DesignerElementItem : public QGraphicsRectItem {
public:
    using Commit = std::function<void(DesignerElementItem *item, const QRectF &rectMm)>;

    static constexpr double gridMm = 0.5;
    static constexpr double handlePx = 8;
    static constexpr double minimumPx = 3;

    DesignerElementItem(const DesignerElementRef &ref, const ReportElement &element, double pxPerMm,
                        Commit commit, QGraphicsItem *parent = nullptr);

    const DesignerElementRef &ref() const { return m_ref; }
    // Takes the element's look and place again after the model changed.
    void update(const ReportElement &element);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    QRectF handleRect() const;
    QString caption() const;
    static double snap(double mm);

    DesignerElementRef m_ref;
    ReportElement m_element;
    double m_pxPerMm;
    Commit m_commit;
    QImage m_image;
    bool m_resizing = false;
    QPointF m_pressPos;
    QSizeF m_pressSize;
};
