#pragma once

#include "DesignerRefs.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>

// Elements on the clipboard: a template of one band holding them, in the
// stored form, so that another designer (or program) reads them the way it
// reads any template. Only the bytes: the window puts them on the system
// clipboard under mimeType() and takes them back.
class DesignerClipboard {
public:
    static QString mimeType() { return QStringLiteral("application/x-bandeli-report-elements"); }

    // The chosen elements as clipboard bytes; empty when none is chosen.
    static QByteArray copy(const ReportTemplate &report, const QList<DesignerElementRef> &refs);
    // The elements the bytes hold; none when they are not such a template.
    static QList<ReportElement> read(const QByteArray &data);
    // Appends the elements, moved by the offset, to a band (the first band
    // shown when that one is not in the report), grows the band to hold
    // them and answers where they went. None when there is no band.
    static QList<DesignerElementRef> insert(ReportTemplate &report, const DesignerBandRef &band,
                                            const QList<ReportElement> &elements, const QPointF &offsetMm);
};
