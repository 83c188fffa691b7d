/*
 * Lays a prepared report out as a RenderedDocument. A Pass walks the bands by kind: page headers,
 * then the title, then each detail band with its group bands and nested child bands, then the
 * summary. It builds each band's items relative to the band's corner, then shifts them down to the
 * running cursor m_y. A body band that would cross m_bodyLimit closes the page with its footers
 * and opens the next one with its headers. Pass is also the ExpressionScope that visibility and
 * value expressions read from. When the report uses the page count, the data is rewound and a
 * second pass runs with the count from the first.
 */
#include "ReportLayout.h"

#include "RenderWorker.h"
#include "ReportData.h"
#include "ReportError.h"
#include "ValueFormat.h"

#include <QFontMetricsF>

namespace {
// Text is measured as on a 1200 dpi page (the PDF writer's resolution), so
// the layout does not depend on the screen it happens to run on.
constexpr double measureDpi = 1200;
// About 47.24 dots per millimetre, so a 50 mm width measures as about 2362 dots.
constexpr double dotsPerMm = measureDpi / 25.4;

const QPaintDevice &measureDevice()
{
    // The static local is built once, on the first call, and shared by every later measurement.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // 47.244 dots/mm × 1000 rounds to 47244 dots per metre, which QFontMetricsF reads back as
        // 1200 dpi.
        image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
        return image;
    }();
    return device;
}

// One layout run. It owns the document being built and the cursor, and run() moves the document
// out, so each Pass object is meant for one run.
class Pass : public ExpressionScope {
public:
    Pass(const PreparedReport &report, ReportData &data, const ReportLayout::ParameterLookup &parameters,
         const QDateTime &now, int pageCount)
        : m_report(report), m_data(data), m_parameters(parameters), m_now(now), m_pageCount(pageCount)
    {
        // The body ends above the bottom margin and the combined height of all page footers. For
        // example, a 297 mm page with a 10 mm bottom margin and 15 mm of footers gives a limit of
        // 272 mm.
        const QSizeF page = report.page.pageSizeMm();
        m_doc.title = report.title;
        m_doc.pageSizeMm = page;
        m_doc.copies = report.printer.copies;
        m_doc.duplex = report.printer.duplex;
        m_roll = report.page.isRoll();
        m_left = report.page.marginsMm.left();
        m_top = report.page.marginsMm.top();
        m_width = report.page.contentSizeMm().width();
        for (const PreparedReport::Band &b : report.bands)
            if (b.kind == ReportBand::Kind::PageFooter)
                m_footerHeight += b.heightMm;
        m_bodyLimit = page.height() - report.page.marginsMm.bottom() - m_footerHeight;
    }

    RenderedDocument run()
    {
        // The first page is opened before the title, so its page headers come above the title.
        startPage();
        for (const PreparedReport::Band &b : m_report.bands)
            if (b.kind == ReportBand::Kind::Title)
                place(b);
        for (const PreparedReport::Band &b : m_report.bands)
            if (b.kind == ReportBand::Kind::Detail)
                detail(b);
        for (const PreparedReport::Band &b : m_report.bands)
            if (b.kind == ReportBand::Kind::Summary)
                place(b);
        finishPage();
        // On roll paper finishPage left m_y where the content ended. The page height becomes that
        // point plus the bottom margin: 143 + 5 gives 148 mm.
        if (m_roll)
            m_doc.pageSizeMm.setHeight(m_y + m_report.page.marginsMm.bottom());
        return std::move(m_doc);
    }

    // ExpressionScope
    QVariant parameter(const QString &name) const override
    {
        // The lookup's boolean result is ignored, so an unknown parameter evaluates as an invalid
        // QVariant.
        QVariant value;
        m_parameters(name, &value);
        return value;
    }
    QVariant field(const QString &view, const QString &column) const override
    {
        return m_data.field(m_report.viewIndex(view), column);
    }
    // startPage appends the page before anything is placed on it, so the count of pages is the
    // current 1-based page number.
    int pageNumber() const override { return int(m_doc.pages.size()); }
    // This is 0 during the first pass, because the real count is known only after it.
    int pageCount() const override { return m_pageCount; }
    QDateTime now() const override { return m_now; }

private:
    void startPage()
    {
        m_doc.pages.append(RenderedPage());
        m_y = m_top;
        m_bodyOnPage = false;
        // Headers go through putFixed, so they never break the page and do not count as body
        // content.
        for (const PreparedReport::Band &b : m_report.bands)
            if (b.kind == ReportBand::Kind::PageHeader)
                putFixed(b);
    }

    void finishPage()
    {
        // On paged output the footers are pinned to the bottom of the body area, however full the
        // page is.
        if (!m_roll)
            m_y = m_bodyLimit;
        for (const PreparedReport::Band &b : m_report.bands)
            if (b.kind == ReportBand::Kind::PageFooter)
                putFixed(b);
    }

    void detail(const PreparedReport::Band &band)
    {
        // The row count is taken with the master views at their current rows, so a child band
        // called from its master's loop sees only that row's children.
        const int rows = m_data.rowCount(band.view);
        const int groups = int(band.groups.size());
        QVariantList previous;
        for (int r = 0; r < rows; ++r) {
            // Checked once per row, so an abandoned render stops between rows by throwing.
            RenderWorker::throwIfAbandoned();
            m_data.setCurrentRow(band.view, r);
            QVariantList keys;
            for (const PreparedReport::Group &g : band.groups)
                keys << m_data.field(band.view, g.column);
            // The outermost group whose value changed: it and the groups
            // inside it close (footers, on the previous row) and open again.
            int changed = 0;
            // Example with groups [country, city]: previous [BR, Rio] and keys [BR, SP] give
            // changed = 1, so only the city group closes and reopens. On the first row changed
            // stays 0 and every header opens.
            if (r > 0) {
                while (changed < groups && keys.at(changed) == previous.at(changed))
                    ++changed;
                if (changed < groups) {
                    // Closing footers are built with the previous row current, so their fields
                    // show the group that is ending. The current row is then restored.
                    m_data.setCurrentRow(band.view, r - 1);
                    for (int g = groups - 1; g >= changed; --g)
                        placeGroupBand(band.groups[size_t(g)].footer);
                    m_data.setCurrentRow(band.view, r);
                }
            }
            for (int g = changed; g < groups; ++g)
                placeGroupBand(band.groups[size_t(g)].header);
            place(band);
            // Child details run right after this row's band, each reading its own view at this
            // master row.
            for (const PreparedReport::Band &child : band.children)
                detail(child);
            previous = keys;
        }
        // After the last row every group closes, innermost first, with the last row current. A
        // view without rows places no group headers or footers at all.
        if (rows > 0 && groups > 0) {
            m_data.setCurrentRow(band.view, rows - 1);
            for (int g = groups - 1; g >= 0; --g)
                placeGroupBand(band.groups[size_t(g)].footer);
        }
    }

    // A group's header or footer that has no height and nothing on it is
    // left out: a group may have only one of the two.
    void placeGroupBand(const PreparedReport::Band &band)
    {
        // A band with zero height can still be placed when it has elements.
        if (band.heightMm > 0 || !band.elements.empty())
            place(band);
    }

    // A body band: on a new page when it does not fit the rest of this one.
    void place(const PreparedReport::Band &band)
    {
        QList<RenderedItem> items;
        double height = build(band, &items);
        // m_bodyOnPage stops the endless breaking of a band taller than a page: on a fresh page it
        // is placed anyway. The 1e-6 absorbs rounding. For example, m_y 260 + height 15 > limit
        // 272 breaks; 257 + 15 fits.
        if (!m_roll && m_bodyOnPage && m_y + height > m_bodyLimit + 1e-6) {
            finishPage();
            startPage();
            items.clear();
            // The band is built again after the break, so expressions such as the page number see
            // the new page.
            height = build(band, &items); // page numbers have moved on
        }
        append(items, height);
        m_bodyOnPage = true;
    }

    // Used for page headers and footers only. They never trigger a break and leave m_bodyOnPage
    // alone.
    void putFixed(const PreparedReport::Band &band)
    {
        QList<RenderedItem> items;
        const double height = build(band, &items);
        append(items, height);
    }

    void append(QList<RenderedItem> &items, double height)
    {
        RenderedPage &page = m_doc.pages.last();
        for (RenderedItem &item : items) {
            // Items are shifted from band coordinates by the left margin and the current cursor.
            item.rectMm.translate(m_left, m_y);
            page.items.append(std::move(item));
        }
        m_y += height;
    }

    // The band's items relative to its top left corner; returns its height.
    double build(const PreparedReport::Band &band, QList<RenderedItem> *items)
    {
        // The height starts at the band's design height and only grows, up to the lowest element
        // bottom, for example with wrapped text.
        double height = band.heightMm;
        for (const PreparedReport::Element &e : band.elements) {
            // An element whose visibility expression is false is skipped entirely, borders
            // included.
            if (!e.visible.isEmpty() && !e.visible.evaluateBool(*this))
                continue;
            RenderedItem item;
            item.rectMm = e.rectMm;
            item.color = e.color;
            item.penWidthMm = e.penWidthMm;
            switch (e.kind) {
            case ReportElement::Kind::Label:
            case ReportElement::Kind::Field:
            case ReportElement::Kind::Expression:
                item.kind = RenderedItem::Kind::Text;
                item.font = e.font;
                item.flags = e.flags;
                if (e.kind == ReportElement::Kind::Label)
                    item.text = e.text;
                else if (e.kind == ReportElement::Kind::Field)
                    item.text = ValueFormat::apply(m_data.field(e.view, e.column), e.format);
                else
                    item.text = ValueFormat::apply(e.value.evaluate(*this), e.format);
                // Wrapping can only make the box taller, never shorter than designed.
                if (e.wordWrap && !item.text.isEmpty()) {
                    const double needed = ReportLayout::textHeightMm(e.font, e.rectMm.width(), e.flags, item.text);
                    if (needed > item.rectMm.height())
                        item.rectMm.setHeight(needed);
                }
                // Only unwrapped text is flagged as cut. Wrapped text grows instead.
                item.cut = !e.wordWrap && ReportLayout::textIsCut(e.font, item.rectMm.width(), item.text);
                break;
            case ReportElement::Kind::Line:
                item.kind = RenderedItem::Kind::Line;
                break;
            case ReportElement::Kind::Rectangle:
                item.kind = RenderedItem::Kind::Rectangle;
                break;
            case ReportElement::Kind::Barcode:
                item.kind = RenderedItem::Kind::Path;
                barcode(e, &item, items);
                break;
            case ReportElement::Kind::Image:
                item.kind = RenderedItem::Kind::Image;
                item.stretch = e.stretch;
                // An image from the template wins over one from a field. Empty field bytes leave a
                // null image without error, while bytes that do not decode stop the print.
                if (!e.image.isNull()) {
                    item.image = e.image;
                } else {
                    const QByteArray bytes = m_data.field(e.view, e.column).toByteArray();
                    if (!bytes.isEmpty()) {
                        item.image = QImage::fromData(bytes);
                        if (item.image.isNull())
                            throw ReportError(QStringLiteral("a imagem do campo \"%1.%2\" não pôde ser lida")
                                                  .arg(m_report.views[size_t(e.view)].name, e.column));
                    }
                }
                break;
            }
            // A null image from a field draws nothing, but its borders
            // still frame the place, as they do around an empty text.
            const bool empty = (item.kind == RenderedItem::Kind::Image && item.image.isNull())
                || (item.kind == RenderedItem::Kind::Path && item.pathMm.isEmpty());
            // An element with nothing to draw and no borders adds neither items nor height.
            if (empty && !e.borders)
                continue;
            height = qMax(height, item.rectMm.bottom());
            // The box is copied before the item is moved into the list, because the borders still
            // need it.
            const QRectF frame = item.rectMm; // grown by wrapped text
            if (!empty)
                items->append(std::move(item));
            if (e.borders)
                appendBorders(e, frame, items);
        }
        return height;
    }

    // A bar code's bars into *item and, when asked for, its readable text
    // under them as an item of its own. Data the symbology refuses leaves
    // the item empty and the reason among the document's warnings: the
    // rest of the document is still worth printing.
    void barcode(const PreparedReport::Element &e, RenderedItem *item, QList<RenderedItem> *items)
    {
        // A view index of 0 or more means the value comes from a field; otherwise the element's
        // expression gives it.
        const QVariant value = e.view >= 0 ? m_data.field(e.view, e.column) : e.value.evaluate(*this);
        const QString data = ValueFormat::apply(value, e.format);
        // Empty data leaves the path empty without a warning. build() then treats the bar code
        // like an empty image.
        if (data.isEmpty())
            return;
        QSizeF bars = e.rectMm.size();
        const double textHeight = e.showText ? ReportLayout::textHeightMm(e.font, e.rectMm.width(), e.flags, data) : 0;
        // The text never takes more than half the box: the bars must stay readable.
        bars.setHeight(qMax(e.rectMm.height() / 2, e.rectMm.height() - textHeight));
        Barcode::Symbol symbol;
        QString error;
        if (!Barcode::draw(e.symbology, data, bars, &symbol, &error)) {
            const QString warning = QStringLiteral("código de barras %1 não impresso (\"%2\"): %3")
                                        .arg(Barcode::caption(e.symbology), data, error);
            // The same refused value on many rows adds its warning only once.
            if (!m_doc.warnings.contains(warning))
                m_doc.warnings.append(warning);
            return;
        }
        item->pathMm = symbol.pathMm;
        if (e.showText) {
            RenderedItem text;
            text.kind = RenderedItem::Kind::Text;
            // The readable line fills the box below the bars and prints the text that
            // Barcode::draw returned.
            text.rectMm = QRectF(e.rectMm.left(), e.rectMm.top() + bars.height(), e.rectMm.width(),
                                 e.rectMm.height() - bars.height());
            text.text = symbol.text;
            text.font = e.font;
            text.flags = Qt::AlignHCenter | Qt::AlignTop;
            text.color = e.color;
            items->append(std::move(text));
        }
    }

    // Each side as a line item, drawn after the element so that it stays
    // visible over an image.
    static void appendBorders(const PreparedReport::Element &e, const QRectF &r, QList<RenderedItem> *items)
    {
        using Side = ReportElement::Side;
        // Each side is a degenerate rectangle between two corners, which a Line item draws from
        // its top left to its bottom right.
        const std::pair<Side, QRectF> sides[]{{Side::Left, QRectF(r.topLeft(), r.bottomLeft())},
                                              {Side::Top, QRectF(r.topLeft(), r.topRight())},
                                              {Side::Right, QRectF(r.topRight(), r.bottomRight())},
                                              {Side::Bottom, QRectF(r.bottomLeft(), r.bottomRight())}};
        for (const auto &[side, line] : sides) {
            if (!e.borders.testFlag(side))
                continue;
            RenderedItem item;
            item.kind = RenderedItem::Kind::Line;
            item.rectMm = line;
            item.color = e.color;
            item.penWidthMm = e.penWidthMm;
            items->append(std::move(item));
        }
    }

    const PreparedReport &m_report;
    ReportData &m_data;
    const ReportLayout::ParameterLookup &m_parameters;
    QDateTime m_now;
    int m_pageCount;
    RenderedDocument m_doc;
    bool m_roll = false;
    double m_left = 0, m_top = 0, m_width = 0;
    double m_footerHeight = 0, m_bodyLimit = 0;
    double m_y = 0;
    bool m_bodyOnPage = false;
};
}

double ReportLayout::textHeightMm(const QFont &font, double widthMm, int flags, const QString &text)
{
    // Width is converted to dots, and the height is left practically unbounded so the whole text
    // is measured. The result is converted back to millimetres.
    const QFontMetricsF metrics(font, &measureDevice());
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, widthMm * dotsPerMm, 1e7), flags, text);
    return bounds.height() / dotsPerMm;
}

bool ReportLayout::textIsCut(const QFont &font, double widthMm, const QString &text)
{
    if (text.isEmpty())
        return false;
    // A hair of tolerance: a box drawn to the text's exact width is not cut.
    constexpr double toleranceMm = 0.05;
    const QFontMetricsF metrics(font, &measureDevice());
    // Several lines (a text with line breaks) are as wide as the widest.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, 1e7, 1e7), 0, text);
    return bounds.width() / dotsPerMm > widthMm + toleranceMm;
}

RenderedDocument ReportLayout::layout(const PreparedReport &report, ReportData &data, const ParameterLookup &parameters,
                                      const QDateTime &now)
{
    // The first pass runs with page count 0.
    RenderedDocument doc = Pass(report, data, parameters, now, 0).run();
    if (report.usesPageCount) {
        // Only now is the number of pages known; lay out again with it.
        const int pages = int(doc.pages.size());
        // Every view goes back to its first row, so the second pass reads the same rows in the
        // same order.
        data.rewind();
        doc = Pass(report, data, parameters, now, pages).run();
    }
    return doc;
}
