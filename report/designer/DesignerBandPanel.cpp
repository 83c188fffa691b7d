/*
 * A side panel that lists the template's bands in display order and edits them. It adds bands,
 * child detail bands and groups, removes bands, and sets the current band's height and data view.
 * m_order mirrors the list rows one to one, so a row index turns into a DesignerBandRef. load()
 * rebuilds both the list and m_order from the template, and must run after every structural change
 * before any ref is used again. m_loading stops the list and editor signals from writing back into
 * the template while the panel is filling those widgets itself.
 */
#include "DesignerBandPanel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// kinds and kindTexts are parallel arrays. The kind combo box is filled from kindTexts, and its
// index picks the entry in kinds, so both arrays must keep the same order.
constexpr ReportBand::Kind kinds[] = {ReportBand::Kind::Title, ReportBand::Kind::PageHeader, ReportBand::Kind::Detail,
                                      ReportBand::Kind::Summary, ReportBand::Kind::PageFooter};
const char *const kindTexts[] = {"Título", "Cabeçalho da página", "Detalhe", "Resumo", "Rodapé da página"};

QString kindText(ReportBand::Kind kind)
{
    if (kind == ReportBand::Kind::GroupHeader)
        return QStringLiteral("Cabeçalho do grupo");
    if (kind == ReportBand::Kind::GroupFooter)
        return QStringLiteral("Rodapé do grupo");
    // The group kinds return above because they are not in kinds. The lookup relies on every other
    // kind being listed there.
    return QString::fromUtf8(kindTexts[std::find(std::begin(kinds), std::end(kinds), kind) - std::begin(kinds)]);
}
}

DesignerBandPanel::DesignerBandPanel(QWidget *parent) : QWidget(parent)
{
    m_list = new QListWidget;
    m_kind = new QComboBox;
    for (const char *text : kindTexts)
        m_kind->addItem(QString::fromUtf8(text));
    auto *add = new QPushButton(QStringLiteral("Adicionar"));
    auto *addChild = new QPushButton(QStringLiteral("Sub-detalhe"));
    addChild->setToolTip(QStringLiteral("Uma faixa filha do detalhe escolhido, impressa após cada linha dele"));
    auto *remove = new QPushButton(QStringLiteral("Remover"));
    m_height = new QDoubleSpinBox;
    m_height->setRange(0, 1000);
    m_height->setDecimals(1);
    m_height->setSuffix(QStringLiteral(" mm"));
    m_view = new QComboBox;

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_kind, 1);
    buttons->addWidget(add);
    auto *buttons2 = new QHBoxLayout;
    buttons2->addWidget(addChild);
    buttons2->addWidget(remove);
    buttons2->addStretch();
    m_groupColumn = new QLineEdit;
    m_groupColumn->setPlaceholderText(QStringLiteral("coluna"));
    m_groupColumn->setToolTip(QStringLiteral("A coluna dos dados do detalhe cujo valor forma os grupos"));
    auto *addGroupButton = new QPushButton(QStringLiteral("Agrupar"));
    addGroupButton->setToolTip(
        QStringLiteral("Um cabeçalho e um rodapé em volta de cada sequência de linhas com o mesmo valor da coluna"));
    auto *groupRow = new QHBoxLayout;
    groupRow->addWidget(m_groupColumn, 1);
    groupRow->addWidget(addGroupButton);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Altura"), m_height);
    form->addRow(QStringLiteral("Dados"), m_view);
    form->addRow(QStringLiteral("Grupo"), groupRow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->addLayout(buttons2);
    layout->addLayout(form);

    // The combo box row equals the index into kinds, because both come from the same parallel
    // arrays.
    connect(add, &QPushButton::clicked, this, [this] { addBand(kinds[m_kind->currentIndex()]); });
    connect(addChild, &QPushButton::clicked, this, [this] { addBand(ReportBand::Kind::Detail, true); });
    connect(remove, &QPushButton::clicked, this, [this] { removeBand(currentBand()); });
    connect(addGroupButton, &QPushButton::clicked, this, [this] {
        const DesignerBandRef current = currentBand();
        // When the selected row is a group's header or footer, the button renames that group's
        // column instead of adding a group. An empty box changes nothing.
        if (current.group >= 0) {
            // On a group's band the box edits that group's column.
            ReportGroup *group = m_report ? current.groupIn(*m_report) : nullptr;
            if (group && !m_groupColumn->text().trimmed().isEmpty()) {
                group->column = m_groupColumn->text().trimmed();
                load();
                emit changed();
            }
            return;
        }
        addGroup(m_groupColumn->text().trimmed());
    });
    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        showBand();
        if (!m_loading)
            emit currentBandChanged();
    });
    // The value goes straight into the current band. m_loading is set while showBand calls
    // setValue, so a displayed value is never written back.
    connect(m_height, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        ReportBand *band = m_report ? currentBand().in(*m_report) : nullptr;
        if (m_loading || !band)
            return;
        band->heightMm = value;
        emit changed();
    });
    connect(m_view, &QComboBox::currentIndexChanged, this, [this](int index) {
        ReportBand *band = m_report ? currentBand().in(*m_report) : nullptr;
        if (m_loading || !band)
            return;
        // Row 0 is the "(nenhum)" entry, so choosing it clears dataView.
        band->dataView = index <= 0 ? QString() : m_view->currentText();
        emit changed();
    });
}

void DesignerBandPanel::setTemplate(ReportTemplate *report)
{
    m_report = report;
    load();
}

void DesignerBandPanel::load()
{
    // The current ref is taken before the list is cleared so the same position can be chosen
    // again. Because refs are indices, after a removal it may pick a neighbouring band, or none
    // when indexOf gives -1.
    const DesignerBandRef current = currentBand();
    // While this flag is set, refilling the rows does not emit currentBandChanged.
    m_loading = true;
    m_list->clear();
    m_order = m_report ? DesignerBandRef::displayOrder(*m_report) : QList<DesignerBandRef>();
    for (const DesignerBandRef &ref : std::as_const(m_order)) {
        const ReportBand &band = *ref.in(*m_report);
        QString text = kindText(band.kind);
        if (ref.group >= 0)
            text += QStringLiteral(" [%1]").arg(ref.groupIn(*m_report)->column);
        if (ref.child >= 0)
            text.prepend(QStringLiteral("    ↳ "));
        if (!band.dataView.isEmpty())
            text += QStringLiteral(" (%1)").arg(band.dataView);
        m_list->addItem(text);
    }
    // setCurrentRow(-1) leaves no row selected when the old band is gone.
    m_list->setCurrentRow(int(m_order.indexOf(current)));
    m_loading = false;
    showBand();
}

DesignerBandRef DesignerBandPanel::currentBand() const
{
    const int row = m_list->currentRow();
    // Gives an invalid ref when no row is selected.
    return row >= 0 && row < m_order.size() ? m_order.at(row) : DesignerBandRef();
}

void DesignerBandPanel::setCurrentBand(const DesignerBandRef &band)
{
    // The blocker keeps a programmatic selection from emitting currentBandChanged. The blocked
    // handler would also have called showBand, so it is called here instead.
    const QSignalBlocker block(m_list);
    m_list->setCurrentRow(int(m_order.indexOf(band)));
    showBand();
}

void DesignerBandPanel::showBand()
{
    // The flag is saved and restored because load() calls showBand while the flag is already set.
    const bool wasLoading = m_loading;
    m_loading = true;
    const ReportBand *band = m_report ? currentBand().in(*m_report) : nullptr;
    m_height->setEnabled(band != nullptr);
    // With no band the spin box is disabled and just shows 5.
    m_height->setValue(band ? band->heightMm : 5);
    m_view->clear();
    m_view->addItem(QStringLiteral("(nenhum)"));
    if (m_report)
        for (const DataView &view : std::as_const(m_report->dataViews))
            m_view->addItem(view.name);
    // findText returns -1 for a view name no longer in the template, and qMax turns that into 0,
    // the "(nenhum)" row.
    m_view->setCurrentIndex(band ? qMax(0, m_view->findText(band->dataView)) : 0);
    // Only detail bands take a data view.
    m_view->setEnabled(band && band->kind == ReportBand::Kind::Detail);
    const ReportGroup *group = m_report ? currentBand().groupIn(*m_report) : nullptr;
    m_groupColumn->setText(group ? group->column : QString());
    m_loading = wasLoading;
}

DesignerBandRef DesignerBandPanel::addBand(ReportBand::Kind kind, bool asChild)
{
    if (!m_report)
        return {};
    ReportBand band;
    band.kind = kind;
    band.heightMm = 8;
    DesignerBandRef ref;
    const DesignerBandRef current = currentBand();
    if (asChild) {
        // A child is added only under a top-level band (child < 0) whose kind is Detail; otherwise
        // nothing changes and an invalid ref is returned.
        ReportBand *parent = current.isValid() && current.child < 0 ? current.in(*m_report) : nullptr;
        if (!parent || parent->kind != ReportBand::Kind::Detail)
            return {};
        parent->children.append(band);
        // The ref points at the new last child of the current band.
        ref = {current.band, int(parent->children.size()) - 1};
    } else {
        m_report->bands.append(band);
        // The band is appended at the end of bands; its place on screen comes from displayOrder.
        ref = {int(m_report->bands.size()) - 1, -1};
    }
    load();
    setCurrentBand(ref);
    emit structureChanged();
    return ref;
}

DesignerBandRef DesignerBandPanel::addGroup(const QString &column)
{
    const DesignerBandRef owner = currentBand().owner();
    ReportBand *band = m_report ? owner.in(*m_report) : nullptr;
    // Nothing is added without a detail owner or with an empty column.
    if (!band || band->kind != ReportBand::Kind::Detail || column.isEmpty())
        return {};
    ReportGroup group;
    group.column = column;
    // The new group's header and footer both start 6 mm tall.
    group.header.heightMm = 6;
    group.footer.heightMm = 6;
    band->groups.append(group);
    DesignerBandRef ref = owner;
    // The owner's ref with the new group's index becomes the group band that gets selected.
    ref.group = int(band->groups.size()) - 1;
    load();
    setCurrentBand(ref);
    emit structureChanged();
    return ref;
}

void DesignerBandPanel::removeBand(const DesignerBandRef &ref)
{
    if (!m_report || !ref.in(*m_report))
        return;
    // On a group band the whole group goes from its owner's groups, taking both header and footer
    // with it.
    if (ref.group >= 0)
        ref.owner().in(*m_report)->groups.removeAt(ref.group);
    else if (ref.child >= 0)
        m_report->bands[ref.band].children.removeAt(ref.child);
    else
        m_report->bands.removeAt(ref.band);
    // load() reselects by the old indices, so a neighbour of the removed band may become current.
    load();
    emit structureChanged();
}
