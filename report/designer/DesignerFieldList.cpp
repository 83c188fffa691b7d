/*
 * Lists each data view of a template with its columns as draggable rows, and turns a dragged
 * column into mime data that DesignerCanvas reads under its field type. fill() rebuilds the tree
 * from scratch, so it must be called again whenever the template's views change.
 */
#include "DesignerFieldList.h"

#include "DesignerCanvas.h"
#include "util/AppError.h"

#include <QMimeData>

DesignerFieldList::DesignerFieldList(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setToolTip(QStringLiteral("Arraste uma coluna para uma faixa para criar um campo."));
}

void DesignerFieldList::fill(const ReportTemplate &report, const std::function<ResultSet(int)> &sampleRows)
{
    // Cleared first so a refill does not repeat views and rows.
    clear();
    for (int i = 0; i < report.dataViews.size(); ++i) {
        auto *viewItem = new QTreeWidgetItem(this, {report.dataViews.at(i).name});
        viewItem->setFlags(Qt::ItemIsEnabled);
        try {
            const ResultSet rows = sampleRows(i);
            for (const QString &column : rows.columns()) {
                auto *columnItem = new QTreeWidgetItem(viewItem, {column});
                columnItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            }
        } catch (const AppError &e) {
            auto *why = new QTreeWidgetItem(viewItem, {e.message()});
            why->setFlags(Qt::NoItemFlags);
        }
        viewItem->setExpanded(true);
    }
}

QMimeData *DesignerFieldList::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    const QTreeWidgetItem *item = items.value(0);
    // Only the first dragged item counts; a view row has no parent and starts no drag.
    if (!item || !item->parent())
        return nullptr;
    auto *field = new QMimeData;
    // The canvas form is "view\ncolumn", e.g. "Venda\nTotal"; the plain text "Venda.Total" is for
    // targets that take text.
    field->setData(DesignerCanvas::fieldMimeType,
                   QStringLiteral("%1\n%2").arg(item->parent()->text(0), item->text(0)).toUtf8());
    field->setText(QStringLiteral("%1.%2").arg(item->parent()->text(0), item->text(0)));
    return field;
}

QStringList DesignerFieldList::mimeTypes() const { return {DesignerCanvas::fieldMimeType}; }
