/*
 * Runs a modal dialog where the user picks one of the offered views and ticks which of its columns
 * to keep, each shown with its format caption. The list is refilled whenever the chosen view
 * changes. On acceptance the ticks are copied back by position onto that view's columns.
 */
#include "DesignerFromDataDialog.h"

#include "DesignerFormats.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QListWidget>
#include <QPushButton>

bool DesignerFromDataDialog::ask(QWidget *parent, const QList<QPair<QString, QList<DesignerFromData::Column>>> &offered,
                                 QString *view, QList<DesignerFromData::Column> *columns)
{
    // On the stack: exec blocks until it closes, and the widgets, given to the dialog through its
    // layout, go with it.
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Novo relatório a partir dos dados"));
    auto *views = new QComboBox;
    for (const auto &[name, viewColumns] : offered)
        views->addItem(name);
    auto *list = new QListWidget;
    const auto fill = [&] {
        list->clear();
        // value() on index −1 (nothing offered) yields an empty pair, so the list is only cleared.
        for (const DesignerFromData::Column &column : offered.value(views->currentIndex()).second) {
            const int format = DesignerFormats::indexOf(column.format);
            auto *item = new QListWidgetItem(
                QStringLiteral("%1 (%2)").arg(column.name, DesignerFormats::choices().at(format).caption), list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    };
    fill();
    // The dialog as context ends the connection with the dialog, since fill refers to locals of
    // this function.
    QObject::connect(views, &QComboBox::currentIndexChanged, &dialog, fill);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Montar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Visão de dados"), views);
    form->addRow(QStringLiteral("Colunas"), list);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted || views->currentIndex() < 0)
        return false;
    *view = views->currentText();
    *columns = offered.value(views->currentIndex()).second;
    // Rows were filled in the offered order, so row i holds the tick of column i.
    for (int i = 0; i < columns->size() && i < list->count(); ++i)
        (*columns)[i].chosen = list->item(i)->checkState() == Qt::Checked;
    return true;
}
