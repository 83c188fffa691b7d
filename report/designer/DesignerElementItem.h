#pragma once

#include "DesignerRefs.h"
#include "report/Barcode.h"

#include <QGraphicsRectItem>
#include <QImage>

#include <functional>

// One element of a band on the designer's page: drawn roughly as it
// prints, selected and moved with the mouse, resized by the handle at its
// bottom right corner. The item is a child of its band's item; its rect
// starts at (0, 0) and its position is the element's top left corner.
//
// It never writes the template itself: when a move or resize ends it hands
// the new rectangles in millimetres (rounded to the grid when snapping is
// on) of every element the gesture moved to its commit function, at once.
class DesignerElementItem : public QGraphicsRectItem {
public:
    using Moves = QList<QPair<DesignerElementItem *, QRectF>>;
    using Commit = std::function<void(const Moves &moves)>;
    // Rounds a position or size in millimetres as the canvas' grid says.
    using Snap = std::function<double(double mm)>;

    static constexpr double handlePx = 8;
    static constexpr double minimumPx = 3;

    DesignerElementItem(const DesignerElementRef &ref, const ReportElement &element, double pxPerMm,
                        Commit commit, Snap snap, QGraphicsItem *parent = nullptr);
    const ReportElement &element() const { return m_element; }
    // The rectangle in millimetres where the item stands now on the page.
    QRectF placedMm(bool resized) const;

    const DesignerElementRef &ref() const { return m_ref; }
    // Takes the element's look and place again after the model changed.
    void update(const ReportElement &element);
    // What a text element shows instead of its formula (a sample value);
    // a null text shows the formula.
    void setShownText(const QString &text);
    // True when the element's text does not fit its box (it would be cut
    // in print); the canvas marks it.
    bool textOverflows() const;
    // Why the element will not print as it stands here (past the usable
    // width, over another element); empty: nothing. Framed in orange, told
    // in the tooltip.
    void setProblem(const QString &text);
    QString problem() const { return m_problem; }
    // A bar code's data as drawn here (the sample value, a fixed value, or
    // a stand-in for a formula) and the library's reason when it refused it.
    QString barcodeData() const { return m_barcodeData; }
    QString barcodeError() const { return m_barcodeError; }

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
    void refreshBarcode();
    void paintBarcode(QPainter *painter, const QRectF &r);
    QString caption() const;
    QFont sceneFont() const;

    DesignerElementRef m_ref;
    ReportElement m_element;
    double m_pxPerMm;
    Commit m_commit;
    Snap m_snap;
    QImage m_image;
    QString m_shown;
    QString m_problem;
    QString m_barcodeData;
    QString m_barcodeError;
    Barcode::Symbol m_symbol;
    QSizeF m_symbolBoxMm; // the box the symbol was drawn for
    bool m_resizing = false;
    QPointF m_pressPos;
    QSizeF m_pressSize;
};
