/*
 * Paints the program's pictures with QPainter, each from the requested size so that one drawing
 * serves every scale. closeButton and trayIcon place their shapes as fractions of the side.
 * chooserBackground fills the given size with a vertical gradient and the name. programIcon draws
 * a fixed 256-unit scene at seven sizes and gathers them into one icon.
 */
#include "Pictures.h"

#include "AppFonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <utility>
#include <QRadialGradient>

namespace Pictures {

QPixmap closeButton(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc is inset by 1 so that its 1-pixel outline is not clipped at the pixmap's edges.
    const QRectF disc(1, 1, size - 2, size - 2);
    // The gradient's centre sits up and left of the disc's, lighting that side. For size 24 the
    // centre is at (8, 8) and the radius is 16.8.
    QRadialGradient fill(disc.center() - QPointF(size / 6.0, size / 6.0), size * 0.7);
    fill.setColorAt(0, QColor(235, 90, 80));
    fill.setColorAt(1, QColor(170, 25, 25));
    painter.setPen(QPen(QColor(120, 15, 15), 1));
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    // The cross runs from 32% to 68% of the side, so for size 24 it spans 7.68 to 16.32. Its pen
    // is never thinner than 2 pixels.
    const qreal inset = size * 0.32;
    painter.setPen(QPen(Qt::white, qMax(2.0, size / 9.0), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(inset, inset), QPointF(size - inset, size - inset));
    painter.drawLine(QPointF(size - inset, inset), QPointF(inset, size - inset));
    return pixmap;
}

QPixmap chooserBackground(const QSize &size)
{
    // No transparent fill is needed, because the gradient covers every pixel.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, QColor(32, 58, 96));
    fill.setColorAt(1, QColor(12, 24, 44));
    painter.fillRect(pixmap.rect(), fill);
    painter.setPen(QColor(255, 255, 255, 220));
    painter.setFont(AppFonts::tahoma(30, true));
    // The name goes in the left half of the top strip: 48 pixels tall and 16 in from the left
    // edge.
    painter.drawText(QRect(16, 8, size.width() / 2, 48), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Bandeli"));
    return pixmap;
}

QPixmap trayIcon(const QColor &colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(160), 1));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    // A page with three lines of print.
    const QRectF page(size * 0.3, size * 0.22, size * 0.4, size * 0.56);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(page);
    painter.setPen(QPen(colour.darker(180), qMax(1.0, size / 16.0)));
    for (int line = 1; line <= 3; ++line) {
        // The lines sit at a quarter, a half and three quarters of the page's height, inset at
        // each end by 6% of the side.
        const qreal y = page.top() + page.height() * line / 4.0;
        painter.drawLine(QPointF(page.left() + size * 0.06, y), QPointF(page.right() - size * 0.06, y));
    }
    return pixmap;
}

namespace {
// The drawing on its 256-unit square, as the packaged SVG has it.
QPixmap programPicture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on every number is in 256-unit coordinates and stays the same for each size; at
    // size 16 one unit is a sixteenth of a pixel.
    painter.scale(size / 256.0, size / 256.0);
    painter.setPen(Qt::NoPen);
    const auto rounded = [&](const QRectF &rect, qreal radius, const QColor &colour) {
        painter.setBrush(colour);
        painter.drawRoundedRect(rect, radius, radius);
    };
    rounded({8, 8, 240, 240}, 40, QColor(0x1f, 0x5f, 0x8b));
    rounded({72, 28, 112, 64}, 6, Qt::white);
    rounded({36, 84, 184, 96}, 16, QColor(0xe8, 0xee, 0xf3));
    rounded({36, 84, 184, 22}, 11, QColor(0xc9, 0xd6, 0xe0));
    painter.setBrush(QColor(0x3c, 0xb3, 0x71));
    painter.drawEllipse(QPointF(192, 128), 9, 9);
    rounded({64, 150, 128, 10}, 5, QColor(0x26, 0x32, 0x38));
    // The receipt, its lower edge torn.
    QPainterPath receipt;
    receipt.moveTo(72, 156);
    receipt.lineTo(184, 156);
    receipt.lineTo(184, 236);
    // The bottom edge zigzags back from right to left, alternating between y 236 and 226 every 14
    // units, and ends at the left corner before the path closes.
    for (const auto &[x, y] : {std::pair{170, 226}, {156, 236}, {142, 226}, {128, 236}, {114, 226}, {100, 236}, {86, 226}, {72, 236}})
        receipt.lineTo(x, y);
    receipt.closeSubpath();
    painter.setBrush(Qt::white);
    painter.drawPath(receipt);
    rounded({88, 176, 80, 8}, 4, QColor(0x1f, 0x5f, 0x8b));
    rounded({88, 194, 56, 8}, 4, QColor(0x90, 0xa4, 0xae));
    rounded({88, 210, 68, 8}, 4, QColor(0x90, 0xa4, 0xae));
    return pixmap;
}
}

QIcon programIcon()
{
    QIcon icon;
    // Each size is painted afresh, not scaled from a single pixmap.
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(programPicture(size));
    return icon;
}

}
