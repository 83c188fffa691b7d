/*
 * Applies element edits to a ReportTemplate, finding bands and elements through the index-based
 * DesignerBandRef and DesignerElementRef. addElement places a new element with
 * DesignerPlacement::freeRect and then lets DesignerArrange grow the band, while addField puts one
 * at the given point unchecked. remove works by element index, and detachedCopy detaches Qt's
 * implicitly shared lists so that a snapshot can be edited apart from the source.
 */
#include "DesignerEdits.h"

#include "DesignerArrange.h"
#include "DesignerPlacement.h"

#include <algorithm>

namespace {
// Each nesting level needs its own detach: detaching only the outer list would leave every band's
// elements and child bands shared with the source.
void detachBands(QList<ReportBand> &bands)
{
    bands.detach();
    for (ReportBand &band : bands) {
        band.elements.detach();
        detachBands(band.children);
    }
}
}

QRectF DesignerEdits::defaultRect(ReportElement::Kind kind)
{
    switch (kind) {
    case ReportElement::Kind::Line:
        return {2, 1, 40, 0};
    case ReportElement::Kind::Rectangle:
        return {2, 1, 30, 10};
    case ReportElement::Kind::Image:
        return {2, 1, 20, 20};
    case ReportElement::Kind::Barcode:
        return {2, 1, 40, 12};
    default:
        return {2, 1, 40, 5};
    }
}

DesignerElementRef DesignerEdits::addElement(ReportTemplate &report, DesignerBandRef bandRef, ReportElement::Kind kind,
                                             double gridStepMm)
{
    // A stale or default ref falls back to the first band in display order; with no bands,
    // value(0) yields a default ref and the null check below returns an invalid one.
    if (!bandRef.in(report))
        bandRef = DesignerBandRef::displayOrder(report).value(0);
    ReportBand *band = bandRef.in(report);
    if (!band)
        return {};
    ReportElement element;
    element.kind = kind;
    element.rectMm = defaultRect(kind);
    if (kind == ReportElement::Kind::Label)
        element.text = QStringLiteral("Texto");
    if (kind == ReportElement::Kind::Field || kind == ReportElement::Kind::Barcode)
        element.dataView = bandRef.owner().in(report)->dataView;
    if (kind == ReportElement::Kind::Barcode)
        element.expression = report.parameter(QStringLiteral("Ordem_Registro")) ? QStringLiteral("@Ordem_Registro")
                                                                                : QStringLiteral("'123456'");
    // Into free space of the band, never over what is there; the band
    // grows when it is full.
    const double width = report.page.contentSizeMm().width();
    // Clamped first so that freeRect is never asked for a box wider than the content: a 40 mm line
    // on a 30 mm wide content area becomes 30 mm.
    element.rectMm.setWidth(qMin(element.rectMm.width(), width));
    element.rectMm = DesignerPlacement::freeRect(*band, element.rectMm.size(), width, gridStepMm);
    band->elements.append(element);
    const DesignerElementRef ref{bandRef, int(band->elements.size()) - 1};
    // Given the new ref so that the band can grow to hold the element when it reaches past the
    // band's bottom.
    DesignerArrange::growBands(report, {ref});
    return ref;
}

DesignerElementRef DesignerEdits::addField(ReportTemplate &report, const DesignerBandRef &bandRef, const QPointF &posMm,
                                           const QString &view, const QString &column)
{
    ReportBand *band = bandRef.in(report);
    if (!band)
        return {};
    ReportElement element;
    element.kind = ReportElement::Kind::Field;
    element.dataView = view;
    element.column = column;
    element.rectMm = QRectF(posMm, defaultRect(ReportElement::Kind::Field).size());
    band->elements.append(element);
    return {bandRef, int(band->elements.size()) - 1};
}

qsizetype DesignerEdits::remove(ReportTemplate &report, QList<DesignerElementRef> refs)
{
    // Refs whose element is already gone are dropped first, so the count returned is only of real
    // deletions.
    refs.removeIf([&report](const DesignerElementRef &ref) { return !ref.in(report); });
    // From the last index down, so that the others keep their places.
    std::sort(refs.begin(), refs.end(),
              [](const DesignerElementRef &a, const DesignerElementRef &b) { return a.element > b.element; });
    for (const DesignerElementRef &ref : std::as_const(refs))
        ref.band.in(report)->elements.removeAt(ref.element);
    return refs.size();
}

QList<ReportElement> DesignerEdits::copies(const ReportTemplate &report, const QList<DesignerElementRef> &refs)
{
    QList<ReportElement> copies;
    for (const DesignerElementRef &ref : refs)
        copies.append(*ref.in(report));
    return copies;
}

ReportTemplate DesignerEdits::detachedCopy(const ReportTemplate &report)
{
    ReportTemplate copy = report;
    detachBands(copy.bands);
    copy.parameters.detach();
    copy.dataViews.detach();
    return copy;
}

QString DesignerEdits::refKey(const DesignerElementRef &ref)
{
    // Two refs give the same key only when all five fields match; since the key names a place,
    // after a removal shifts indices the same key can name another element.
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(ref.band.band)
        .arg(ref.band.child)
        .arg(ref.band.group)
        .arg(ref.band.footer)
        .arg(ref.element);
}
