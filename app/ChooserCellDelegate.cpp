#include "ChooserCellDelegate.h"

#include <QAbstractItemView>
#include <QPainter>

void ChooserCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const bool current = (view && view->currentIndex().row() == index.row())
        || option.state.testFlag(QStyle::State_Selected);

    painter->save();
    painter->fillRect(option.rect, current ? selectedBackground : background);
    QFont font = cell.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::white);
    const QRect textRect = option.rect.adjusted(4, 0, -4, 0);
    const QString text = painter->fontMetrics().elidedText(cell.text, Qt::ElideRight, textRect.width());
    painter->drawText(textRect, int(cell.displayAlignment), text);
    painter->restore();
}
