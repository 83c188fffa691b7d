#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Draws the chooser's cells: white bold text on gray (128, 128, 128), and
// the current row on a dark blue with a white frame, so that it stands out
// at a glance; the column's font size and alignment are kept. Text too wide
// for its cell ends in "…" (the whole text is in the cell's tooltip).
class ChooserCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The current row. A frame-coloured gray (100 on 128) was too close to
    // the other rows to be seen from a step away.
    static inline const QColor selectedBackground = QColor(16, 64, 128);
    static inline const QColor selectedFrame = QColor(255, 255, 255);
    static inline const QColor background = QColor(128, 128, 128);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
