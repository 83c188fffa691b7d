/*
 * Edits the template's data views: a list of them, plus the name, master and SQL of the current
 * one. It also runs a trial query showing its first rows. SQL and master edits write straight into
 * the template and emit changed(), while adding, removing and renaming emit structureChanged().
 * m_loading stops the widgets' own change signals from writing back while the panel fills them. A
 * trial resolves the chain of masters recursively and binds :names from overrides, parameters or
 * the master's first row.
 */
#include "DesignerDataPanel.h"

#include "report/SqlBinder.h"

#include "connection/Conexao.h"
#include "util/AppError.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

DesignerDataPanel::DesignerDataPanel(QWidget *parent) : QWidget(parent)
{
    m_list = new QListWidget;
    m_name = new QLineEdit;
    m_master = new QComboBox;
    m_sql = new QPlainTextEdit;
    m_sql->setPlaceholderText(QStringLiteral("Select ... Where Ordem = :Ordem_Registro"));
    m_rows = new QTableWidget;
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_message = new QLabel;
    m_message->setWordWrap(true);

    auto *add = new QPushButton(QStringLiteral("Adicionar"));
    auto *remove = new QPushButton(QStringLiteral("Remover"));
    auto *run = new QPushButton(QStringLiteral("Testar"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(run);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Nome"), m_name);
    form->addRow(QStringLiteral("Mestre"), m_master);
    auto *editor = new QWidget;
    auto *editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(m_list, 1);
    editorLayout->addLayout(buttons);
    editorLayout->addLayout(form);
    editorLayout->addWidget(m_sql, 2);
    auto *result = new QWidget;
    auto *resultLayout = new QVBoxLayout(result);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    resultLayout->addWidget(m_message);
    resultLayout->addWidget(m_rows);
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(editor);
    split->addWidget(result);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split);

    connect(add, &QPushButton::clicked, this, &DesignerDataPanel::addView);
    connect(remove, &QPushButton::clicked, this, [this] { removeView(m_list->currentRow()); });
    connect(run, &QPushButton::clicked, this, [this] { runTrial(m_list->currentRow()); });
    connect(m_list, &QListWidget::currentRowChanged, this, &DesignerDataPanel::showView);
    // A refused rename puts the stored name back into the field through showView().
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading && !renameView(m_list->currentRow(), m_name->text()))
            showView(m_list->currentRow());
    });
    // Every keystroke writes the SQL into the current view. The setPlainText() in showView() also
    // fires this handler, which is why m_loading is checked.
    connect(m_sql, &QPlainTextEdit::textChanged, this, [this] {
        const int i = m_list->currentRow();
        if (m_loading || !m_report || i < 0)
            return;
        m_report->dataViews[i].sql = m_sql->toPlainText();
        emit changed();
    });
    connect(m_master, &QComboBox::currentIndexChanged, this, [this] {
        const int i = m_list->currentRow();
        if (m_loading || !m_report || i < 0)
            return;
        // Entry 0 is "(nenhum)" and is stored as an empty master; any other entry stores its text.
        m_report->dataViews[i].master = m_master->currentIndex() <= 0 ? QString() : m_master->currentText();
        emit changed();
    });
}

void DesignerDataPanel::setTemplate(ReportTemplate *report)
{
    m_report = report;
    load();
}

void DesignerDataPanel::load()
{
    // The row is remembered so that the refilled list keeps the place. m_loading keeps
    // currentRowChanged from reaching showView() while the list is half built.
    const int current = m_list->currentRow();
    m_loading = true;
    m_list->clear();
    if (m_report)
        for (const DataView &view : std::as_const(m_report->dataViews))
            m_list->addItem(view.name);
    m_loading = false;
    // Clamps the old row into the new list. For example, row 3 with two views left gives row 1,
    // and row -1 gives 0. With no views the result is -1, and showView() then clears and disables
    // the fields. showView() is called directly because setCurrentRow() need not emit when the row
    // is unchanged.
    const int row = qMin(qMax(current, 0), m_list->count() - 1);
    m_list->setCurrentRow(row);
    showView(row);
}

void DesignerDataPanel::showView(int index)
{
    if (m_loading)
        return;
    m_loading = true;
    const bool valid = m_report && index >= 0 && index < m_report->dataViews.size();
    const DataView view = valid ? m_report->dataViews.at(index) : DataView();
    m_name->setText(view.name);
    m_sql->setPlainText(view.sql);
    m_master->clear();
    m_master->addItem(QStringLiteral("(nenhum)"));
    // A view cannot be its own master, so its name is left out of the choices. A master that
    // findText() does not find (-1) falls back to entry 0, "(nenhum)".
    if (m_report)
        for (const DataView &other : std::as_const(m_report->dataViews))
            if (other.name != view.name)
                m_master->addItem(other.name);
    m_master->setCurrentIndex(qMax(0, m_master->findText(view.master)));
    // With no valid view the fields stay empty and cannot be edited.
    for (QWidget *w : {static_cast<QWidget *>(m_name), static_cast<QWidget *>(m_master), static_cast<QWidget *>(m_sql)})
        w->setEnabled(valid);
    m_loading = false;
}

void DesignerDataPanel::addView()
{
    if (!m_report)
        return;
    // The search starts past the count and goes up until no view has the name. For example, with
    // two views it tries Dados3, then Dados4, and so on.
    int n = int(m_report->dataViews.size()) + 1;
    QString name;
    do
        name = QStringLiteral("Dados%1").arg(n++);
    while (m_report->dataView(name));
    m_report->dataViews.append({name, QString(), QString()});
    load();
    // load() restored the previous row, so the new view is selected afterwards.
    m_list->setCurrentRow(m_list->count() - 1);
    emit structureChanged();
}

void DesignerDataPanel::removeView(int index)
{
    if (!m_report || index < 0 || index >= m_report->dataViews.size())
        return;
    m_report->dataViews.removeAt(index);
    load();
    emit structureChanged();
}

bool DesignerDataPanel::renameView(int index, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (!m_report || index < 0 || index >= m_report->dataViews.size())
        return false;
    const QString old = m_report->dataViews.at(index).name;
    // Renaming to the same name succeeds without touching anything. An empty name, or one held by
    // a different view, fails so that the caller restores the field.
    if (trimmed == old)
        return true;
    const DataView *same = m_report->dataView(trimmed);
    if (trimmed.isEmpty() || (same && same != &m_report->dataViews.at(index)))
        return false;
    // Every master, band data view and element data view equal to the old name, ignoring case,
    // takes the new one. This recurses through child bands before the view itself is renamed.
    const auto follow = [&](QString &ref) {
        if (ref.compare(old, Qt::CaseInsensitive) == 0)
            ref = trimmed;
    };
    for (DataView &view : m_report->dataViews)
        follow(view.master);
    const std::function<void(QList<ReportBand> &)> inBands = [&](QList<ReportBand> &bands) {
        for (ReportBand &band : bands) {
            follow(band.dataView);
            for (ReportElement &element : band.elements)
                follow(element.dataView);
            inBands(band.children);
        }
    };
    inBands(m_report->bands);
    m_report->dataViews[index].name = trimmed;
    load();
    emit structureChanged();
    return true;
}

ResultSet DesignerDataPanel::trial(int index, int depth)
{
    if (!m_report || !m_connection || index < 0 || index >= m_report->dataViews.size())
        throw AppError(QStringLiteral("Não há conexão com o banco de dados."));
    const DataView &view = m_report->dataViews.at(index);
    // depth counts master hops, and more hops than there are views means a loop. For example, with
    // A mastered by B and B by A there are two views: trial(A,0), then B at 1, A at 2, and B at 3
    // throws because 3 > 2.
    if (depth > m_report->dataViews.size())
        throw AppError(QStringLiteral("Os mestres dos dados formam um ciclo em \"%1\".").arg(view.name));
    ResultSet masterRows;
    if (!view.master.isEmpty()) {
        const DataView *master = m_report->dataView(view.master);
        if (!master)
            throw AppError(QStringLiteral("O mestre \"%1\" não existe.").arg(view.master));
        // The master's index is its distance from the start of dataViews, since dataView()
        // answered a pointer into that list.
        masterRows = trial(int(master - m_report->dataViews.constData()), depth + 1);
    }
    // A plain name takes an override first (keys are lower case), then a parameter's value. A
    // dotted name must start with this view's master and name a column of the master's result. It
    // then takes that column from the master's first row, or null when the master gave no rows.
    // Any other name is reported as unknown.
    const auto lookup = [&](const QString &name, QVariant *value) {
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            if (m_overrides.contains(name.toLower())) {
                *value = m_overrides.value(name.toLower());
                return true;
            }
            const ReportParameter *parameter = m_report->parameter(name);
            if (!parameter)
                return false;
            *value = parameter->value;
            return true;
        }
        if (name.left(dot).compare(view.master, Qt::CaseInsensitive) != 0 || !masterRows.hasColumn(name.mid(dot + 1)))
            return false;
        *value = masterRows.isEmpty() ? QVariant() : masterRows.value(0, name.mid(dot + 1));
        return true;
    };
    // Embedded connections get SQLite syntax; all others get SQL Server syntax.
    const SqlBinder::Dialect dialect =
        m_connection->settings().isEmbedded() ? SqlBinder::Dialect::Sqlite : SqlBinder::Dialect::SqlServer;
    return m_connection->read(SqlBinder(view.sql).bind(lookup, dialect));
}

bool DesignerDataPanel::runTrial(int index)
{
    // The table is emptied first, so a failed run leaves it blank with the error in the message.
    m_rows->clear();
    m_rows->setRowCount(0);
    m_rows->setColumnCount(0);
    if (!m_report || index < 0 || index >= m_report->dataViews.size())
        return false;
    try {
        if (!m_connection)
            throw AppError(QStringLiteral("Não há conexão com o banco de dados."));
        const ResultSet rows = trial(index, 0);
        m_rows->setColumnCount(int(rows.columns().size()));
        m_rows->setHorizontalHeaderLabels(rows.columns());
        // At most trialRows rows are copied into the table. For example, 250 rows with trialRows
        // at 100 shows 100 rows and the message "250 linhas; mostradas as primeiras 100."
        const int shown = qMin(rows.rowCount(), trialRows);
        m_rows->setRowCount(shown);
        for (int r = 0; r < shown; ++r)
            for (int c = 0; c < rows.columns().size(); ++c)
                m_rows->setItem(r, c, new QTableWidgetItem(rows.text(r, rows.columns().at(c))));
        m_message->setText(rows.rowCount() > shown
                               ? QStringLiteral("%1 linhas; mostradas as primeiras %2.").arg(rows.rowCount()).arg(shown)
                               : QStringLiteral("%1 linha(s).").arg(rows.rowCount()));
        return true;
    } catch (const AppError &e) {
        m_message->setText(e.message());
        return false;
    }
}
