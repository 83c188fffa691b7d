#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// A report laid out and filled in: pages of positioned items in
// millimetres, ready to paint on any device. Holding the whole document
// before a device is touched is what keeps a failed print from leaving
// half a document on paper.
struct RenderedItem {
    enum class Kind { Text, Line, Rectangle, Image };

    Kind kind = Kind::Text;
    QRectF rectMm;
    QString text;
    QFont font;
    int flags = 0; // Qt::AlignmentFlag | Qt::TextFlag
    QColor color = Qt::black;
    double penWidthMm = 0.2;
    QImage image;
    // Text that does not fit its box and is cut where it is printed; the
    // preview marks it, paper and PDF do not.
    bool cut = false;
    bool stretch = false; // Image: fills the rectangle instead of keeping its proportions
};

struct RenderedPage {
    QList<RenderedItem> items;
};

struct RenderedDocument {
    QString title;
    QSizeF pageSizeMm; // as printed: a landscape page is wider than high
    int copies = 1;
    bool duplex = false;
    QList<RenderedPage> pages;

    // All text of a page, in the order laid out (for tests and search).
    QString pageText(int page) const
    {
        QStringList texts;
        for (const RenderedItem &item : pages.at(page).items)
            if (item.kind == RenderedItem::Kind::Text)
                texts << item.text;
        return texts.join(QLatin1Char('\n'));
    }
};
