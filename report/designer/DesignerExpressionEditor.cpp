/*
 * Builds a dialog where an expression is typed beside a tree of things to insert: each view's
 * columns, the parameters, the engine's functions and a fixed set of operators. Every insertable
 * tree item carries the exact text it inserts under InsertRole. insert() and pickerItem() read
 * only that role, so headings and reason rows, which lack it, never insert or match. Each edit
 * reruns checkText(), which parses text() with Expression::parse and then asks TemplateCheck about
 * names against m_names, taken once from the sources when the dialog is built.
 */
#include "DesignerExpressionEditor.h"

#include "report/Expression.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Role that holds the text an item puts into the editor; items without it are headings or notes,
// not choices.
constexpr int InsertRole = Qt::UserRole;

// A top-level heading: enabled but not selectable, and expanded so its entries show at once.
QTreeWidgetItem *group(QTreeWidget *tree, const QString &caption)
{
    auto *item = new QTreeWidgetItem(tree, {caption});
    item->setFlags(Qt::ItemIsEnabled);
    item->setExpanded(true);
    return item;
}

// An insertable leaf. With no tip given, the tooltip shows the inserted text itself, as for
// columns and parameters.
void entry(QTreeWidgetItem *parent, const QString &caption, const QString &inserts, const QString &tip = QString())
{
    auto *item = new QTreeWidgetItem(parent, {caption});
    item->setData(0, InsertRole, inserts);
    item->setToolTip(0, tip.isEmpty() ? inserts : tip);
}
}

TemplateCheck::Names DesignerExpressionSources::names() const
{
    TemplateCheck::Names out;
    // The flag is true only when the view gives no reason for being unavailable, so a view that
    // did not run takes no part in the name check.
    for (const View &view : views)
        out.views.append({view.name, view.columns, view.unavailable.isEmpty()});
    out.parameters = parameters;
    return out;
}

DesignerExpressionEditor::DesignerExpressionEditor(const QString &title, const QString &text,
                                                   const DesignerExpressionSources &sources, QWidget *parent)
    : QDialog(parent), m_names(sources.names())
{
    setWindowTitle(title);
    resize(720, 420);

    m_picker = new QTreeWidget;
    m_picker->setHeaderHidden(true);
    QTreeWidgetItem *fields = group(m_picker, QStringLiteral("Campos"));
    for (const DesignerExpressionSources::View &view : sources.views) {
        auto *viewItem = new QTreeWidgetItem(fields, {view.name});
        viewItem->setFlags(Qt::ItemIsEnabled);
        for (const QString &column : view.columns)
            entry(viewItem, column, view.name + u'.' + column);
        if (!view.unavailable.isEmpty()) {
            // The reason row has no flags and no InsertRole, so it can be neither selected nor
            // inserted.
            auto *why = new QTreeWidgetItem(viewItem, {view.unavailable});
            why->setFlags(Qt::NoItemFlags);
        }
        viewItem->setExpanded(true);
    }
    QTreeWidgetItem *parameters = group(m_picker, QStringLiteral("Parâmetros"));
    for (const QString &name : sources.parameters)
        entry(parameters, name, u'@' + name);
    QTreeWidgetItem *functions = group(m_picker, QStringLiteral("Funções"));
    for (const Expression::Function &function : Expression::functions())
        entry(functions, function.call, function.call, function.description);
    QTreeWidgetItem *operators = group(m_picker, QStringLiteral("Operadores"));
    for (const auto &[op, tip] : {std::pair<const char *, const char *>{" & ", "Junta textos"},
                                  {" + ", "Soma números"}, {" - ", "Subtrai"}, {" * ", "Multiplica"}, {" / ", "Divide"},
                                  {" = ", "Igual"}, {" <> ", "Diferente"}, {" and ", "E"}, {" or ", "Ou"},
                                  {"not ", "Não"}}) {
        // The caption is the trimmed operator ("&") but the inserted text keeps its spaces (" &
        // "), so an insertion stays apart from its neighbours; "not " carries only a trailing
        // space.
        const QString inserts = QString::fromUtf8(op);
        entry(operators, inserts.trimmed(), inserts, QString::fromUtf8(tip));
    }
    connect(m_picker, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { insert(item); });

    m_edit = new QPlainTextEdit(text);
    m_edit->setTabChangesFocus(true);
    m_check = new QLabel;
    m_check->setWordWrap(true);
    connect(m_edit, &QPlainTextEdit::textChanged, this, &DesignerExpressionEditor::checkText);

    auto *insertButton = new QPushButton(QStringLiteral("Inserir"));
    connect(insertButton, &QPushButton::clicked, this, [this] { insert(m_picker->currentItem()); });
    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_picker);
    leftLayout->addWidget(insertButton);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_edit);
    rightLayout->addWidget(m_check);
    auto *split = new QSplitter;
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split);
    layout->addWidget(buttons);
    // Run once now so the label describes the starting text, since textChanged fires only on later
    // edits.
    checkText();
    m_edit->setFocus();
    m_edit->moveCursor(QTextCursor::End);
}

QString DesignerExpressionEditor::text() const
{
    // One line, as the stored form and the property's field keep it.
    return m_edit->toPlainText().replace(u'\n', u' ');
}

QTreeWidgetItem *DesignerExpressionEditor::pickerItem(const QString &inserts) const
{
    // Walks every item in tree order and returns the first whose InsertRole text matches after
    // trimming, so "&" finds the " & " operator entry; items without the role fail the isValid
    // test.
    for (QTreeWidgetItemIterator it(m_picker); *it; ++it)
        if ((*it)->data(0, InsertRole).toString().trimmed() == inserts.trimmed() && (*it)->data(0, InsertRole).isValid())
            return *it;
    return nullptr;
}

void DesignerExpressionEditor::insert(QTreeWidgetItem *item)
{
    // Nothing current when "Inserir" is clicked, or a heading, view or reason row, does nothing.
    if (!item || !item->data(0, InsertRole).isValid())
        return;
    // Inserts at the cursor, replacing any selection, and gives focus back so typing can go on.
    m_edit->insertPlainText(item->data(0, InsertRole).toString());
    m_edit->setFocus();
}

void DesignerExpressionEditor::checkText()
{
    // The report's own parser, so that what it accepts here prints.
    Expression parsed;
    QString error;
    const QString now = text();
    // Checks run in order: empty text, then syntax, then names; only the first that fails is
    // shown.
    if (now.trimmed().isEmpty()) {
        m_check->setText(QStringLiteral("Escreva a expressão ou escolha à esquerda o que inserir."));
        m_check->setStyleSheet(QString());
    } else if (!Expression::parse(now, &parsed, &error)) {
        m_check->setText(error);
        m_check->setStyleSheet(QStringLiteral("color: #c00000"));
    } else if (const QStringList unknown = TemplateCheck::unknownNames(parsed, m_names); !unknown.isEmpty()) {
        QStringList lines;
        for (const QString &why : unknown)
            lines << why.at(0).toUpper() + why.mid(1);
        m_check->setText(lines.join(u'\n'));
        m_check->setStyleSheet(QStringLiteral("color: #c00000"));
    } else {
        m_check->setText(QStringLiteral("Expressão válida"));
        m_check->setStyleSheet(QStringLiteral("color: #006000"));
    }
}
