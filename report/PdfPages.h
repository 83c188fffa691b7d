#pragma once

#include <QGlyphRun>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QTextLayout>

#include <climits>

// What the two PDF writers (cairo's and our own) share about the pages
// they are painted on.

// Device pixels per inch the documents are painted at, as on Qt's PDF
// writer, so that text is laid out to the same sizes whichever writer
// writes it.
constexpr int pdfPageResolution = 1200;

// A page's paint device metric, for a page of sizeMm at pdfPageResolution.
inline int pdfPageMetric(QPaintDevice::PaintDeviceMetric metric, const QSizeF &sizeMm, double scale)
{
    switch (metric) {
    case QPaintDevice::PdmWidth: return qRound(sizeMm.width() * pdfPageResolution / 25.4);
    case QPaintDevice::PdmHeight: return qRound(sizeMm.height() * pdfPageResolution / 25.4);
    case QPaintDevice::PdmWidthMM: return qRound(sizeMm.width());
    case QPaintDevice::PdmHeightMM: return qRound(sizeMm.height());
    case QPaintDevice::PdmNumColors: return INT_MAX;
    case QPaintDevice::PdmDepth: return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY: return pdfPageResolution;
    case QPaintDevice::PdmDevicePixelRatio: return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled: return int(scale);
    }
    return 0;
}

// One run of text that a painter handed to a PDF writer, shaped again on
// one unwrapped line the way Qt shaped it, so that the writer draws Qt's
// own glyphs at Qt's own advances whatever font engine it embeds with.
struct ShapedText {
    QList<QGlyphRun> runs;
    QPointF offset; // added to each glyph's position: the runs' top left on the page

    static ShapedText of(const QPointF &origin, const QTextItem &item, QPaintDevice *device)
    {
        QTextLayout layout(item.text(), item.font(), device);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e6);
        layout.endLayout();
        return {line.glyphRuns(), origin - QPointF(0, line.ascent())};
    }
};
