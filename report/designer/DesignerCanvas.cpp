#include "DesignerCanvas.h"

#include "DesignerElementItem.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QMouseEvent>

namespace {
constexpr double bandGapPx = 6;

QString bandCaption(const ReportBand &band, bool child)
{
    static const QHash<ReportBand::Kind, QString> names{
        {ReportBand::Kind::Title, QStringLiteral("Título")},
        {ReportBand::Kind::PageHeader, QStringLiteral("Cabeçalho da página")},
        {ReportBand::Kind::Detail, QStringLiteral("Detalhe")},
        {ReportBand::Kind::Summary, QStringLiteral("Resumo")},
        {ReportBand::Kind::PageFooter, QStringLiteral("Rodapé da página")}};
    QString text = names.value(band.kind);
    if (child)
        text.prepend(QStringLiteral("↳ "));
    if (band.kind == ReportBand::Kind::Detail && !band.dataView.isEmpty())
        text += QStringLiteral(" (%1)").arg(band.dataView);
    return text;
}
}

DesignerCanvas::DesignerCanvas(ReportTemplate *report, QWidget *parent)
    : QGraphicsView(parent), m_report(report), m_scene(new QGraphicsScene(this))
{
    setScene(m_scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setBackgroundBrush(QColor(0xd0, 0xd0, 0xd0));
    setDragMode(QGraphicsView::NoDrag);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &DesignerCanvas::onSelectionChanged);
    rebuild();
}

DesignerCanvas::~DesignerCanvas()
{
    // The scene empties itself after this body; its selection changes then
    // must not reach panels that may be gone already.
    m_scene->blockSignals(true);
}

void DesignerCanvas::rebuild()
{
    const DesignerElementRef selected = selectedElement();
    {
        const QSignalBlocker block(m_scene);
        m_scene->clear();
    }
    m_bandItems.clear();
    m_areas.clear();
    m_elements.clear();

    const double widthPx = qMax(20.0, m_report->page.contentSizeMm().width()) * pxPerMm;
    double y = 0;
    for (const DesignerBandRef &ref : DesignerBandRef::displayOrder(*m_report)) {
        const ReportBand &band = *ref.in(*m_report);
        auto *strip = m_scene->addRect(0, y, widthPx, captionPx, Qt::NoPen, QColor(0xa8, 0xb8, 0xc8));
        auto *caption = new QGraphicsSimpleTextItem(bandCaption(band, ref.child >= 0), strip);
        caption->setPos(4, y + 1);
        m_bandItems.insert(strip, ref);
        y += captionPx;

        const double heightPx = qMax(1.0, band.heightMm * pxPerMm);
        auto *area = m_scene->addRect(0, 0, widthPx, heightPx, QPen(Qt::gray, 0),
                                      ref == m_currentBand ? QColor(0xff, 0xfd, 0xe8) : QColor(Qt::white));
        area->setPos(0, y);
        // Elements may reach past the band's edge; they stay visible.
        m_bandItems.insert(area, ref);
        m_areas.append({area, ref});
        for (int i = 0; i < band.elements.size(); ++i) {
            auto *item = new DesignerElementItem({ref, i}, band.elements.at(i), pxPerMm,
                                                 [this](DesignerElementItem *it, const QRectF &mm) { commit(it, mm); },
                                                 area);
            m_elements.append(item);
        }
        y += heightPx + bandGapPx;
    }
    m_scene->setSceneRect(-10, -10, widthPx + 20, qMax(y, 10.0) + 20);
    if (selected.isValid())
        select(selected);
}

void DesignerCanvas::refreshElement(const DesignerElementRef &ref)
{
    const ReportElement *element = ref.in(*m_report);
    DesignerElementItem *item = itemFor(ref);
    if (element && item)
        item->update(*element);
}

DesignerElementItem *DesignerCanvas::itemFor(const DesignerElementRef &ref) const
{
    for (DesignerElementItem *item : m_elements)
        if (item->ref() == ref)
            return item;
    return nullptr;
}

void DesignerCanvas::select(const DesignerElementRef &ref)
{
    DesignerElementItem *item = itemFor(ref);
    m_scene->clearSelection();
    if (item) {
        item->setSelected(true);
        ensureVisible(item);
    }
}

DesignerElementRef DesignerCanvas::selectedElement() const
{
    const QList<QGraphicsItem *> items = m_scene->selectedItems();
    if (items.size() != 1)
        return {};
    const auto *item = dynamic_cast<const DesignerElementItem *>(items.first());
    return item ? item->ref() : DesignerElementRef();
}

void DesignerCanvas::setCurrentBand(const DesignerBandRef &band)
{
    if (band == m_currentBand)
        return;
    m_currentBand = band;
    for (const auto &[area, ref] : std::as_const(m_areas))
        area->setBrush(ref == band ? QColor(0xff, 0xfd, 0xe8) : QColor(Qt::white));
    emit currentBandChanged();
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    // A click on a band (or its caption, or an element in it) makes it the
    // band that new elements go into.
    for (QGraphicsItem *hit : items(event->pos())) {
        for (QGraphicsItem *it = hit; it; it = it->parentItem())
            if (m_bandItems.contains(it)) {
                setCurrentBand(m_bandItems.value(it));
                QGraphicsView::mousePressEvent(event);
                return;
            }
    }
    QGraphicsView::mousePressEvent(event);
}

void DesignerCanvas::commit(DesignerElementItem *item, const QRectF &rectMm)
{
    ReportElement *element = item->ref().in(*m_report);
    if (!element)
        return;
    element->rectMm = rectMm;
    item->update(*element);
    emit elementEdited(item->ref());
}

void DesignerCanvas::onSelectionChanged()
{
    const DesignerElementRef selected = selectedElement();
    if (selected.isValid())
        setCurrentBand(selected.band);
    emit selectionMoved();
}
