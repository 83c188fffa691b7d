/*
 * Copies chosen elements to clipboard bytes by wrapping them in a one-band template written
 * through TemplateStorage. It reads them back from such bytes and appends them to a band of a
 * report. copy() and read() mirror each other, and insert() then places what read() returned.
 */
#include "DesignerClipboard.h"

#include "DesignerArrange.h"
#include "report/TemplateStorage.h"

QByteArray DesignerClipboard::copy(const ReportTemplate &report, const QList<DesignerElementRef> &refs)
{
    if (refs.isEmpty())
        return {};
    ReportTemplate clip;
    clip.name = report.name;
    ReportBand band;
    // The band only carries the elements; read() takes the elements of whichever band comes first,
    // whatever its kind.
    band.kind = ReportBand::Kind::Title;
    for (const DesignerElementRef &ref : refs)
        band.elements.append(*ref.in(report));
    clip.bands = {band};
    return TemplateStorage::write(clip);
}

QList<ReportElement> DesignerClipboard::read(const QByteArray &data)
{
    ReportTemplate clip;
    QString error;
    if (!TemplateStorage::read(data, &clip, &error) || clip.bands.isEmpty())
        return {};
    return clip.bands.first().elements;
}

QList<DesignerElementRef> DesignerClipboard::insert(ReportTemplate &report, const DesignerBandRef &band,
                                                    const QList<ReportElement> &elements, const QPointF &offsetMm)
{
    DesignerBandRef bandRef = band;
    // When the band is missing, the first band in display order is used. With no bands at all,
    // value(0) gives an invalid reference and target ends up null.
    if (!bandRef.in(report))
        bandRef = DesignerBandRef::displayOrder(report).value(0);
    ReportBand *target = bandRef.in(report);
    if (!target || elements.isEmpty())
        return {};
    QList<DesignerElementRef> added;
    for (ReportElement element : elements) {
        element.rectMm.translate(offsetMm);
        target->elements.append(element);
        // The reference points at the slot just appended, so the list matches the order of
        // elements.
        added.append({bandRef, int(target->elements.size()) - 1});
    }
    // Bands grow once, after every element is in place.
    DesignerArrange::growBands(report, added);
    return added;
}
