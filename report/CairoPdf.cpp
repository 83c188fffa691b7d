#include "CairoPdf.h"

#include "DocumentPainter.h"
#include "ReportError.h"
#include "PdfPages.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>

#include <memory>
#include <vector>

namespace {
// Device pixels per inch the documents are painted at, as on Qt's PDF
// writer before, so that text is laid out to the same sizes.
constexpr int resolution = pdfPageResolution;

// Owners of cairo's and fontconfig's handles: each is let go on every way
// out, an exception included.
struct CairoRelease {
    void operator()(cairo_t *cr) const { cairo_destroy(cr); }
    void operator()(cairo_surface_t *surface) const { cairo_surface_destroy(surface); }
    void operator()(cairo_font_options_t *options) const { cairo_font_options_destroy(options); }
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
template <typename T>
using CairoHandle = std::unique_ptr<T, CairoRelease>;

// The cairo font face of a font Qt chose, found through fontconfig as Qt
// finds it. Faces live as long as the process: a store uses a handful.
cairo_font_face_t *faceFor(const QRawFont &font)
{
    static QMutex mutex;
    static QHash<QString, cairo_font_face_t *> faces;
    const QString key = font.familyName() + u'\n' + font.styleName();
    QMutexLocker lock(&mutex);
    const auto known = faces.constFind(key);
    if (known != faces.constEnd())
        return *known;
    const CairoHandle<FcPattern> pattern(FcPatternCreate());
    const QByteArray family = font.familyName().toUtf8();
    const QByteArray style = font.styleName().toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    if (!style.isEmpty())
        FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8 *>(style.constData()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const CairoHandle<FcPattern> match(FcFontMatch(nullptr, pattern.get(), &result));
    cairo_font_face_t *face = nullptr;
    if (match) {
        // Fontconfig answers with a stand-in when it does not know the
        // family: its glyph numbers would be other glyphs.
        bool sameFamily = false;
        FcChar8 *name = nullptr;
        for (int i = 0; !sameFamily && FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch; ++i)
            sameFamily = QString::fromUtf8(reinterpret_cast<const char *>(name)).compare(font.familyName(), Qt::CaseInsensitive) == 0;
        // A font Qt was handed as bytes is known to fontconfig by a name
        // that is no file.
        FcChar8 *file = nullptr;
        const bool onDisk = FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch
            && QFile::exists(QString::fromUtf8(reinterpret_cast<const char *>(file)));
        if (sameFamily && onDisk)
            face = cairo_ft_font_face_create_for_pattern(match.get());
    }
    faces.insert(key, face);
    return face;
}

void appendPath(cairo_t *cr, const QPainterPath &path)
{
    cairo_set_fill_rule(cr, path.fillRule() == Qt::WindingFill ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            cairo_move_to(cr, e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            cairo_line_to(cr, e.x, e.y);
            break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            cairo_curve_to(cr, e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

void setColor(cairo_t *cr, const QColor &color)
{
    const QColor rgb = color.toRgb();
    cairo_set_source_rgba(cr, rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

// Draws what QPainter hands it on a cairo context whose unit is one
// device pixel.
class CairoEngine : public QPaintEngine {
public:
    explicit CairoEngine(cairo_t *cr) : QPaintEngine(AllFeatures), m_cr(cr) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override
    {
        flushText();
        return true;
    }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState &) override {} // read from the painter when drawing

    void drawPath(const QPainterPath &path) override
    {
        enter();
        appendPath(m_cr, path);
        fillAndStroke(true);
        leave();
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        enter();
        cairo_set_fill_rule(m_cr, mode == WindingMode ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_move_to(m_cr, points[0].x(), points[0].y());
        for (int i = 1; i < count; ++i)
            cairo_line_to(m_cr, points[i].x(), points[i].y());
        if (mode != PolylineMode)
            cairo_close_path(m_cr);
        fillAndStroke(mode != PolylineMode);
        leave();
    }

    void drawLines(const QLineF *lines, int count) override
    {
        enter();
        for (int i = 0; i < count; ++i) {
            cairo_move_to(m_cr, lines[i].x1(), lines[i].y1());
            cairo_line_to(m_cr, lines[i].x2(), lines[i].y2());
        }
        fillAndStroke(false);
        leave();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        enter();
        for (int i = 0; i < count; ++i)
            cairo_rectangle(m_cr, rects[i].x(), rects[i].y(), rects[i].width(), rects[i].height());
        fillAndStroke(true);
        leave();
    }

    void drawImage(const QRectF &target, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        if (image.isNull() || source.isEmpty())
            return;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const CairoHandle<cairo_surface_t> surface(cairo_image_surface_create_for_data(
            const_cast<uchar *>(argb.constBits()), CAIRO_FORMAT_ARGB32, argb.width(), argb.height(), int(argb.bytesPerLine())));
        enter();
        cairo_translate(m_cr, target.x(), target.y());
        cairo_scale(m_cr, target.width() / source.width(), target.height() / source.height());
        cairo_set_source_surface(m_cr, surface.get(), -source.x(), -source.y());
        cairo_pattern_set_filter(cairo_get_source(m_cr),
                                 painter()->testRenderHint(QPainter::SmoothPixmapTransform) ? CAIRO_FILTER_GOOD
                                                                                             : CAIRO_FILTER_FAST);
        cairo_rectangle(m_cr, source.x(), source.y(), source.width(), source.height());
        cairo_fill(m_cr);
        leave();
        // The PDF surface keeps what it needs of the image until finished.
        cairo_surface_finish(surface.get());
    }

    // Whether Qt used a font that cairo cannot reach.
    bool missingFont() const { return m_missingFont; }

    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }

    // One run of text in one font on one line, its baseline starting at
    // `origin`. Shaped again the way Qt shaped it, so the glyphs and their
    // advances are Qt's; cairo embeds the glyphs as vector text.
    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        const QString text = item.text();
        if (text.isEmpty())
            return;
        const ShapedText shaped = ShapedText::of(origin, item, painter()->device());
        const QList<QGlyphRun> &runs = shaped.runs;
        const QPointF offset = shaped.offset;
        const QByteArray utf8 = text.toUtf8();
        const QList<uint> codePoints = text.toUcs4();
        const QColor color = painter()->pen().color();
        const QTransform transform = painter()->transform();
        const bool clipped = painter()->hasClipping();
        for (const QGlyphRun &run : runs) {
            cairo_font_face_t *face = faceFor(run.rawFont());
            if (!face) {
                m_missingFont = true;
                continue;
            }
            const double size = run.rawFont().pixelSize();
            if (clipped || face != m_text.face || size != m_text.size || color != m_text.color
                || transform != m_text.transform)
                flushText();
            m_text.face = face;
            m_text.size = size;
            m_text.color = color;
            m_text.transform = transform;
            m_text.clip = clipped ? painter()->clipPath() : QPainterPath();
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < indexes.size(); ++i)
                m_text.glyphs.push_back({indexes[i], offset.x() + positions[i].x(), offset.y() + positions[i].y()});
            if (runs.size() == 1 && indexes.size() == codePoints.size()) {
                // One glyph per character: each glyph carries its character,
                // so text read back from the PDF is the text.
                for (const uint c : codePoints)
                    m_text.clusters.push_back({c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4, 1});
            } else if (runs.size() == 1) {
                // Ligatures: the whole text stands for all its glyphs.
                m_text.clusters.push_back({int(utf8.size()), int(indexes.size())});
            } else {
                // Fallback fonts: the text comes from each font's own map.
                m_text.withoutText = true;
            }
            if (runs.size() == 1)
                m_text.utf8 += utf8;
            if (clipped)
                flushText();
        }
    }

private:
    // Applies the painter's transformation and clip for one drawing.
    void enter()
    {
        flushText();
        cairo_save(m_cr);
        const QTransform t = painter()->transform();
        const cairo_matrix_t matrix{t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
        cairo_transform(m_cr, &matrix);
        if (painter()->hasClipping()) {
            appendPath(m_cr, painter()->clipPath());
            cairo_clip(m_cr);
        }
    }

    void leave() { cairo_restore(m_cr); }

    void fillAndStroke(bool fill)
    {
        const QBrush brush = painter()->brush();
        const QPen pen = painter()->pen();
        const bool stroke = pen.style() != Qt::NoPen;
        if (fill && brush.style() != Qt::NoBrush) {
            setColor(m_cr, brush.color());
            if (stroke)
                cairo_fill_preserve(m_cr);
            else
                cairo_fill(m_cr);
        }
        if (!stroke) {
            cairo_new_path(m_cr);
            return;
        }
        setColor(m_cr, pen.color());
        cairo_set_line_width(m_cr, pen.widthF());
        cairo_set_line_cap(m_cr, pen.capStyle() == Qt::FlatCap    ? CAIRO_LINE_CAP_BUTT
                                 : pen.capStyle() == Qt::RoundCap ? CAIRO_LINE_CAP_ROUND
                                                                  : CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(m_cr, pen.joinStyle() == Qt::BevelJoin   ? CAIRO_LINE_JOIN_BEVEL
                                  : pen.joinStyle() == Qt::RoundJoin ? CAIRO_LINE_JOIN_ROUND
                                                                     : CAIRO_LINE_JOIN_MITER);
        if (pen.style() != Qt::SolidLine) {
            // Qt measures dashes in pen widths.
            std::vector<double> dashes;
            for (const qreal d : pen.dashPattern())
                dashes.push_back(d * qMax<qreal>(pen.widthF(), 1));
            cairo_set_dash(m_cr, dashes.data(), int(dashes.size()), pen.dashOffset() * qMax<qreal>(pen.widthF(), 1));
        }
        cairo_stroke(m_cr);
    }

    // Text is handed to cairo in runs of one font and colour rather than
    // item by item: cairo's PDF surface keeps a region of every drawing's
    // extents, whose cost grows with the number of drawings on a page.
    void flushText()
    {
        if (m_text.glyphs.empty())
            return;
        cairo_save(m_cr);
        const QTransform &t = m_text.transform;
        const cairo_matrix_t matrix{t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()};
        cairo_transform(m_cr, &matrix);
        if (!m_text.clip.isEmpty()) {
            appendPath(m_cr, m_text.clip);
            cairo_clip(m_cr);
        }
        setColor(m_cr, m_text.color);
        cairo_set_font_face(m_cr, m_text.face);
        cairo_set_font_size(m_cr, m_text.size);
        if (m_text.withoutText)
            cairo_show_glyphs(m_cr, m_text.glyphs.data(), int(m_text.glyphs.size()));
        else
            cairo_show_text_glyphs(m_cr, m_text.utf8.constData(), int(m_text.utf8.size()), m_text.glyphs.data(),
                                   int(m_text.glyphs.size()), m_text.clusters.data(), int(m_text.clusters.size()),
                                   cairo_text_cluster_flags_t(0));
        cairo_restore(m_cr);
        m_text.glyphs.clear();
        m_text.clusters.clear();
        m_text.utf8.clear();
        m_text.withoutText = false;
    }

    struct PendingText {
        cairo_font_face_t *face = nullptr;
        double size = 0;
        QColor color;
        QTransform transform;
        QPainterPath clip; // only ever for a run of one item
        std::vector<cairo_glyph_t> glyphs;
        std::vector<cairo_text_cluster_t> clusters;
        QByteArray utf8;
        bool withoutText = false;
    };

    cairo_t *m_cr;
    PendingText m_text;
    bool m_missingFont = false;
};

// A page of the document as a paint device of `resolution` pixels per inch.
class CairoPage : public QPaintDevice {
public:
    CairoPage(cairo_t *cr, const QSizeF &sizeMm) : m_engine(cr), m_sizeMm(sizeMm) {}
    ~CairoPage() override = default;

    QPaintEngine *paintEngine() const override { return &m_engine; }
    bool missingFont() const { return m_engine.missingFont(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        return pdfPageMetric(metric, m_sizeMm, devicePixelRatioFScale());
    }

private:
    mutable CairoEngine m_engine;
    QSizeF m_sizeMm;
};

cairo_status_t appendTo(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), qsizetype(length));
    return CAIRO_STATUS_SUCCESS;
}
}

QByteArray CairoPdf::toBytes(const RenderedDocument &doc)
{
    // The page in whole points, as PDF pages have always been written here.
    const bool landscape = doc.pageSizeMm.width() > doc.pageSizeMm.height();
    const QSizeF portrait = landscape ? doc.pageSizeMm.transposed() : doc.pageSizeMm;
    const QPageLayout layout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                             landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                             QPageLayout::Millimeter);
    if (!layout.isValid() || layout.fullRectPoints().isEmpty())
        throw ReportError(QStringLiteral("tamanho de página inválido para PDF"));
    const QSizeF points = layout.fullRectPoints().size();

    // The surface writes into bytes until it is finished, also when it is
    // let go after an exception: bytes outlives it.
    QByteArray bytes;
    const CairoHandle<cairo_surface_t> surface(
        cairo_pdf_surface_create_for_stream(appendTo, &bytes, points.width(), points.height()));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Bandeli");
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, doc.title.toUtf8().constData());
    CairoHandle<cairo_t> cr(cairo_create(surface.get()));
    cairo_scale(cr.get(), 72.0 / resolution, 72.0 / resolution);
    {
        const CairoHandle<cairo_font_options_t> options(cairo_font_options_create());
        cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
        cairo_set_font_options(cr.get(), options.get());
    }

    bool missingFont = false;
    {
        CairoPage page(cr.get(), landscape ? layout.fullRect(QPageLayout::Millimeter).size() : portrait);
        QPainter painter;
        for (qsizetype i = 0; i < doc.pages.size(); ++i) {
            if (i > 0)
                cairo_show_page(cr.get());
            if (!painter.begin(&page))
                throw ReportError(QStringLiteral("não foi possível iniciar o PDF"));
            DocumentPainter::paintPage(painter, doc.pages.at(i), resolution / 25.4);
            painter.end();
        }
        missingFont = page.missingFont();
    }

    const cairo_status_t status = cairo_status(cr.get());
    cr.reset();
    cairo_surface_finish(surface.get());
    const cairo_status_t finished = cairo_surface_status(surface.get());
    if (missingFont)
        return {};
    if (status != CAIRO_STATUS_SUCCESS || finished != CAIRO_STATUS_SUCCESS)
        throw ReportError(QStringLiteral("não foi possível gerar o PDF: %1")
                              .arg(QString::fromUtf8(cairo_status_to_string(status != CAIRO_STATUS_SUCCESS ? status : finished))));
    return bytes;
}
