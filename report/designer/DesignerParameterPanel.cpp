/*
 * Shows a list of ReportParameter, held by pointer, as a table with a name cell and a type combo
 * box per row. load rebuilds the whole table; each combo's handler captures its row number, so
 * rows hold only until the next load, which adding and removing call. The m_loading flag keeps
 * cellChanged and the combos' signals quiet while the table is filled. An edited name is taken
 * only when it is not empty and no other parameter has it, ignoring case.
 */
#include "DesignerParameterPanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Parallel tables: combo index i stands for types[i] and shows typeTexts[i], so both must keep the
// same order.
constexpr ReportParameter::Type types[] = {ReportParameter::Type::Text, ReportParameter::Type::Boolean,
                                           ReportParameter::Type::Integer, ReportParameter::Type::Date};
const char *const typeTexts[] = {"Texto", "Sim/Não", "Inteiro", "Data"};
}

DesignerParameterPanel::DesignerParameterPanel(QWidget *parent) : QWidget(parent)
{
    m_table = new QTableWidget(0, 2);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Tipo")});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    auto *add = new QPushButton(QStringLiteral("Adicionar"));
    auto *remove = new QPushButton(QStringLiteral("Remover"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    connect(add, &QPushButton::clicked, this, &DesignerParameterPanel::addParameter);
    connect(remove, &QPushButton::clicked, this, [this] { removeParameter(m_table->currentRow()); });
    connect(m_table, &QTableWidget::cellChanged, this, &DesignerParameterPanel::nameEdited);
}

void DesignerParameterPanel::setParameters(QList<ReportParameter> *parameters)
{
    m_parameters = parameters;
    load();
}

void DesignerParameterPanel::load()
{
    m_loading = true;
    m_table->setRowCount(0);
    if (m_parameters) {
        m_table->setRowCount(int(m_parameters->size()));
        for (int row = 0; row < m_parameters->size(); ++row) {
            const ReportParameter &p = m_parameters->at(row);
            m_table->setItem(row, 0, new QTableWidgetItem(p.name));
            auto *type = new QComboBox;
            for (const char *text : typeTexts)
                type->addItem(QString::fromUtf8(text));
            // The type's position in types becomes the combo's index.
            type->setCurrentIndex(int(std::find(std::begin(types), std::end(types), p.type) - std::begin(types)));
            // A new type clears the value, Boolean to false and every other type to an empty
            // QVariant; the captured row is checked against the list's current size.
            connect(type, &QComboBox::currentIndexChanged, this, [this, row](int index) {
                if (m_loading || !m_parameters || row >= m_parameters->size() || index < 0)
                    return;
                ReportParameter &changedParameter = (*m_parameters)[row];
                changedParameter.type = types[index];
                changedParameter.value =
                    changedParameter.type == ReportParameter::Type::Boolean ? QVariant(false) : QVariant();
                emit changed();
            });
            m_table->setCellWidget(row, 1, type);
        }
    }
    m_loading = false;
}

void DesignerParameterPanel::nameEdited(int row, int column)
{
    // Only the name column is handled, and only rows that still have a parameter.
    if (m_loading || !m_parameters || column != 0 || row >= m_parameters->size())
        return;
    const QString name = m_table->item(row, 0)->text().trimmed();
    ReportParameter &p = (*m_parameters)[row];
    // A parameter needs a name of its own; anything else goes back.
    const ReportParameter *same = nullptr;
    for (const ReportParameter &other : std::as_const(*m_parameters))
        if (&other != &p && other.name.compare(name, Qt::CaseInsensitive) == 0)
            same = &other;
    // "cliente" is refused when another parameter is named "Cliente"; the old name is put back
    // under QSignalBlocker so setText does not re-enter here.
    if (name.isEmpty() || same) {
        const QSignalBlocker block(m_table);
        m_table->item(row, 0)->setText(p.name);
        return;
    }
    p.name = name;
    emit changed();
}

void DesignerParameterPanel::addParameter()
{
    if (!m_parameters)
        return;
    // The search starts at the count plus one: with two parameters it tries "Parametro3", then
    // "Parametro4" if that is taken, ignoring case.
    int n = int(m_parameters->size()) + 1;
    QString name;
    do
        name = QStringLiteral("Parametro%1").arg(n++);
    while (std::any_of(m_parameters->cbegin(), m_parameters->cend(),
                       [&](const ReportParameter &p) { return p.name.compare(name, Qt::CaseInsensitive) == 0; }));
    m_parameters->append({name, ReportParameter::Type::Text, QVariant()});
    load();
    // Puts the cursor on the new row's name cell.
    m_table->setCurrentCell(int(m_parameters->size()) - 1, 0);
    emit changed();
}

void DesignerParameterPanel::removeParameter(int row)
{
    // currentRow() is -1 when no row is current, so Remove then does nothing.
    if (!m_parameters || row < 0 || row >= m_parameters->size())
        return;
    m_parameters->removeAt(row);
    load();
    emit changed();
}
