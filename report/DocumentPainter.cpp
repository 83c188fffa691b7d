/*
 * Draws a laid-out document, whose item positions are in millimetres, on a QPainter for any paged
 * device. setPageSize gives the device a margin-free page of the document's size. paintAll walks
 * the pages, opening a new device page between them and calling paintPage. paintPage multiplies
 * each item's rectangle by dotsPerMm and draws it according to its kind. The painter's state is
 * saved and restored around each page, so settings made here do not leak to the caller.
 */
#include "DocumentPainter.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTransform>

void DocumentPainter::paintPage(QPainter &painter, const RenderedPage &page, double dotsPerMm)
{
    // All four fields are scaled. At 300 dpi dotsPerMm is about 11.81, so a 40 x 5 mm box at (2,1)
    // becomes about 472 x 59 pixels at (23.6, 11.8).
    auto toDevice = [dotsPerMm](const QRectF &mm) {
        return QRectF(mm.x() * dotsPerMm, mm.y() * dotsPerMm, mm.width() * dotsPerMm, mm.height() * dotsPerMm);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const RenderedItem &item : page.items) {
        const QRectF r = toDevice(item.rectMm);
        switch (item.kind) {
        case RenderedItem::Kind::Text:
            painter.setFont(item.font);
            painter.setPen(item.color);
            painter.drawText(r, item.flags, item.text);
            break;
        case RenderedItem::Kind::Line:
            painter.setPen(QPen(item.color, item.penWidthMm * dotsPerMm));
            // A line runs from corner to corner of its rectangle, so a zero-height rectangle gives
            // a horizontal line.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case RenderedItem::Kind::Rectangle:
            painter.setPen(QPen(item.color, item.penWidthMm * dotsPerMm));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case RenderedItem::Kind::Path: {
            // Mapped to device pixels here, not through the painter's
            // transform, so every paint engine gets plain coordinates.
            const QTransform toPixels = QTransform::fromTranslate(r.x(), r.y()).scale(dotsPerMm, dotsPerMm);
            painter.setPen(Qt::NoPen);
            painter.setBrush(item.color);
            painter.drawPath(toPixels.map(item.pathMm));
            // The fill is reset so it does not carry over to later items.
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case RenderedItem::Kind::Image: {
            // Fit inside the element, keeping the image's proportions
            // unless the element asks to be filled.
            if (item.stretch) {
                painter.drawImage(r, item.image);
                break;
            }
            // A 200 x 100 image in a 40 x 40 pixel box scales to 40 x 20 and is placed 10 pixels
            // down, centred.
            QSizeF size = QSizeF(item.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            const QRectF target(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2,
                                size.width(), size.height());
            painter.drawImage(target, item.image);
            break;
        }
        }
    }
    painter.restore();
}

bool DocumentPainter::setPageSize(QPagedPaintDevice &device, const QSizeF &sizeMm)
{
    // QPageSize is given portrait dimensions, with orientation carrying landscape: 297 x 210
    // becomes a 210 x 297 size turned to landscape. A square page counts as portrait. ExactMatch
    // keeps the size as given instead of snapping it to a standard paper.
    const bool landscape = sizeMm.width() > sizeMm.height();
    const QSizeF portrait = landscape ? sizeMm.transposed() : sizeMm;
    const QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                             landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                             QPageLayout::Millimeter);
    return device.setPageLayout(layout);
}

bool DocumentPainter::paintAll(QPainter &painter, QPagedPaintDevice &device, const RenderedDocument &doc)
{
    // Millimetres per inch are 25.4, so 72 dpi gives about 2.835 dots per mm. The first page is
    // already open once painting has begun, so newPage is only called before the second and later
    // pages.
    const double dotsPerMm = device.logicalDpiX() / 25.4;
    for (qsizetype i = 0; i < doc.pages.size(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        paintPage(painter, doc.pages.at(i), dotsPerMm);
    }
    return true;
}
