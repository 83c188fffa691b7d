#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Draws the chooser's cells: white bold text on the window-frame colour for
// the current row, on gray (128, 128, 128) for the others; the column's font
// size and alignment are kept.
class ChooserCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The colour of the current row: the system's window-frame colour as a
    // standard desktop theme has it.
    static inline const QColor selectedBackground = QColor(100, 100, 100);
    static inline const QColor background = QColor(128, 128, 128);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
