#pragma once

#include "report/TemplateCheck.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// What an expression can refer to in the report being designed.
struct DesignerExpressionSources {
    struct View {
        QString name;
        QStringList columns;
        QString unavailable; // why its columns are unknown (the view did not run)
    };
    QList<View> views;
    QStringList parameters;

    // For TemplateCheck: a view whose columns are unavailable is not checked.
    TemplateCheck::Names names() const;
};

// Writes an expression with the report's data columns, its parameters and
// the engine's functions to pick from (a double click, or "Inserir",
// puts the choice at the cursor), checked as it is typed by the engine's
// own parser, whose error text is shown as it stands, and then for names:
// a field or parameter that the report's views and parameters do not give
// is an error that offers the nearest known names.
class DesignerExpressionEditor : public QDialog {
    Q_OBJECT
public:
    DesignerExpressionEditor(const QString &title, const QString &text, const DesignerExpressionSources &sources,
                             QWidget *parent = nullptr);

    QString text() const;
    QPlainTextEdit *editor() const { return m_edit; }
    QLabel *check() const { return m_check; }
    QTreeWidget *picker() const { return m_picker; }
    // The picker's entry that inserts this text ("Venda.Sequencia",
    // "@Reimpressao", "If(condição, ...)"); null when there is none.
    QTreeWidgetItem *pickerItem(const QString &inserts) const;
    // Puts an entry's text at the cursor, as a double click does.
    void insert(QTreeWidgetItem *item);

private:
    void checkText();

    QPlainTextEdit *m_edit;
    QLabel *m_check;
    QTreeWidget *m_picker;
    TemplateCheck::Names m_names;
};
