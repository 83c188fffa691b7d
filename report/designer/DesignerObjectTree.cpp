/*
 * Lists the template's bands as top-level items with their elements as ticked children, and keeps
 * two lists that pair each tree item with the band or element reference it stands for. rebuild
 * fills those lists; the selection and check-box signals are turned back into references through
 * them. The m_filling flag silences both signals while the code itself changes items, so only the
 * user's actions are announced. Renames go through the name delegate, which edits the plain name
 * kept under NameRole and hands the text to nameEdited, which emits queued rename signals.
 */
#include "DesignerObjectTree.h"

#include "report/Barcode.h"

#include <QLineEdit>
#include <QStyledItemDelegate>

namespace {
// The name alone is edited, not the caption shown.
constexpr int NameRole = Qt::UserRole + 1;
}

// Edits the name stored under NameRole rather than the caption shown, so a caption such as "Total
// — Campo: vendas.valor" never becomes the name; only a QLineEdit editor is filled.
class DesignerNameDelegate : public QStyledItemDelegate {
public:
    explicit DesignerNameDelegate(DesignerObjectTree *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(index.data(NameRole).toString());
            line->setPlaceholderText(QStringLiteral("Nome"));
        }
    }
    // The model is not written: the trimmed text goes to the tree, whose rename signals let the
    // template change and the tree be rebuilt.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            m_tree->nameEdited(index, line->text().trimmed());
    }

private:
    DesignerObjectTree *m_tree;
};

namespace {
// The band kind's name, then its data view in parentheses when it has one, then the group column
// in brackets when the reference is to a group; groupIn takes a non-const template, hence the
// cast, and the group is only read.
QString bandCaption(const ReportTemplate &report, const DesignerBandRef &ref)
{
    const ReportBand &band = *ref.in(report);
    QString text = designerBandKindName(band.kind);
    if (!band.dataView.isEmpty())
        text += QStringLiteral(" (%1)").arg(band.dataView);
    if (const ReportGroup *group = ref.groupIn(const_cast<ReportTemplate &>(report)))
        text += QStringLiteral(" [%1]").arg(group->column);
    return text;
}

QString elementCaption(const ReportElement &e)
{
    using K = ReportElement::Kind;
    switch (e.kind) {
    case K::Label: return QStringLiteral("Texto: %1").arg(e.text);
    case K::Field: return QStringLiteral("Campo: %1.%2").arg(e.dataView, e.column);
    case K::Expression: return QStringLiteral("Expressão: %1").arg(e.expression);
    case K::Line: return QStringLiteral("Linha");
    case K::Rectangle: return QStringLiteral("Retângulo");
    case K::Image: return e.column.isEmpty() ? QStringLiteral("Imagem") : QStringLiteral("Imagem: %1.%2").arg(e.dataView, e.column);
    // A symbology name that Barcode::fromName recognises is shown by its caption, any other as
    // stored; the content shown is the field when a column is set, otherwise the expression.
    case K::Barcode: {
        Barcode::Symbology symbology;
        const QString kind = Barcode::fromName(e.symbology, &symbology) ? Barcode::caption(symbology) : e.symbology;
        return QStringLiteral("%1: %2").arg(kind, e.column.isEmpty() ? e.expression : e.dataView + u'.' + e.column);
    }
    }
    return {};
}
}

DesignerObjectTree::DesignerObjectTree(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setToolTip(QStringLiteral("A caixa ao lado de um elemento mostra ou esconde o elemento na página enquanto se desenha. "
                              "F2 ou um duplo clique dá um nome à faixa ou ao elemento."));
    setItemDelegate(new DesignerNameDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Band items are not selectable, so only elements reach the list, in the order of m_items.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_filling)
            return;
        QList<DesignerElementRef> refs;
        for (const auto &[item, ref] : std::as_const(m_items))
            if (item->isSelected())
                refs.append(ref);
        emit elementsChosen(refs);
    });
    // Only element items are in m_items, so changes to band items are ignored; every change to an
    // element item reports its current tick.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_filling)
            return;
        for (const auto &[known, ref] : std::as_const(m_items))
            if (known == item)
                emit visibilityChanged(ref, item->checkState(0) == Qt::Checked);
    });
}

// Element references are a band plus an index into its elements, so the tree is rebuilt whenever
// elements change; m_filling keeps clear() and the new items from emitting signals.
void DesignerObjectTree::rebuild(const ReportTemplate *report, const QList<DesignerElementRef> &hidden)
{
    m_filling = true;
    clear();
    m_items.clear();
    m_bandItems.clear();
    if (report) {
        for (const DesignerBandRef &bandRef : DesignerBandRef::displayOrder(*report)) {
            const ReportBand &band = *bandRef.in(*report);
            auto *bandItem = new QTreeWidgetItem(this, {caption(band.name, bandCaption(*report, bandRef))});
            // Bands can be renamed but not chosen or hidden: no selectable or checkable flag.
            bandItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
            bandItem->setData(0, NameRole, band.name);
            m_bandItems.append({bandItem, bandRef});
            for (int i = 0; i < band.elements.size(); ++i) {
                const DesignerElementRef ref{bandRef, i};
                const ReportElement &element = band.elements.at(i);
                auto *item = new QTreeWidgetItem(bandItem, {caption(element.name, elementCaption(element))});
                item->setData(0, NameRole, element.name);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
                // Elements start ticked (shown) unless their reference is in hidden.
                item->setCheckState(0, hidden.contains(ref) ? Qt::Unchecked : Qt::Checked);
                m_items.append({item, ref});
            }
            bandItem->setExpanded(true);
        }
    }
    m_filling = false;
}

// m_filling stops the selection set here from coming back as elementsChosen; the view scrolls to
// the first chosen element that has an item.
void DesignerObjectTree::showSelection(const QList<DesignerElementRef> &refs)
{
    m_filling = true;
    for (const auto &[item, ref] : std::as_const(m_items))
        item->setSelected(refs.contains(ref));
    if (QTreeWidgetItem *first = itemFor(refs.value(0)))
        scrollToItem(first);
    m_filling = false;
}

QTreeWidgetItem *DesignerObjectTree::itemFor(const DesignerElementRef &ref) const
{
    for (const auto &[item, known] : m_items)
        if (known == ref)
            return item;
    return nullptr;
}

QTreeWidgetItem *DesignerObjectTree::itemFor(const DesignerBandRef &ref) const
{
    for (const auto &[item, known] : m_bandItems)
        if (known == ref)
            return item;
    return nullptr;
}

// For example, name "Total" and what "Campo: vendas.valor" give "Total — Campo: vendas.valor"; an
// empty name gives what alone.
QString DesignerObjectTree::caption(const QString &name, const QString &what)
{
    return name.isEmpty() ? what : QStringLiteral("%1 — %2").arg(name, what);
}

void DesignerObjectTree::nameEdited(const QModelIndex &index, const QString &name)
{
    const QTreeWidgetItem *edited = itemFromIndex(index);
    // A text equal to the stored name, after trimming, changes nothing and emits nothing.
    if (!edited || edited->data(0, NameRole).toString() == name)
        return;
    // Queued: the designer records the change and rebuilds the tree, which
    // must not happen while the editor is still handing its text over.
    for (const auto &[item, ref] : std::as_const(m_items))
        if (item == edited)
            QMetaObject::invokeMethod(this, [this, ref, name] { emit elementRenamed(ref, name); }, Qt::QueuedConnection);
    // An item is in only one of the two lists, so at most one rename is emitted.
    for (const auto &[item, ref] : std::as_const(m_bandItems))
        if (item == edited)
            QMetaObject::invokeMethod(this, [this, ref, name] { emit bandRenamed(ref, name); }, Qt::QueuedConnection);
}
