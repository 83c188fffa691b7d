/*
 * Paints each chooser cell by hand instead of through the style: a flat fill, bold white text
 * elided to fit, and, for the current row, a 2-pixel frame shared out across the row's cells.
 */
#include "ChooserCellDelegate.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPen>

void ChooserCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // A cell counts as current when the view's current index is on its row, whatever column holds
    // it, or when it is selected; with no view, only selection counts.
    const bool current = (view && view->currentIndex().row() == index.row())
        || option.state.testFlag(QStyle::State_Selected);

    painter->save();
    painter->fillRect(option.rect, current ? selectedBackground : background);
    QFont font = cell.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::white);
    // The 4-pixel inset on each side keeps the text clear of the frame.
    const QRect textRect = option.rect.adjusted(4, 0, -4, 0);
    const QString text = painter->fontMetrics().elidedText(cell.text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, int(cell.displayAlignment), text);
    if (current) {
        // A white line above and below the row, and at its outer ends.
        painter->setPen(QPen(selectedFrame, 2));
        const QRect r = option.rect.adjusted(1, 1, -1, -1);
        painter->drawLine(r.topLeft(), r.topRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        // Only the first and last columns draw the vertical edges, so the frame reads as one box
        // around the whole row.
        if (index.column() == 0)
            painter->drawLine(r.topLeft(), r.bottomLeft());
        if (view && index.column() == view->model()->columnCount() - 1)
            painter->drawLine(r.topRight(), r.bottomRight());
    }
    painter->restore();
}
