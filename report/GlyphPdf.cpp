/*
 * Writes a rendered document as a PDF 1.4 file by painting each page through its own QPaintEngine,
 * which turns QPainter calls into PDF content operators, then embedding each used TrueType font as
 * a glyph subset and each image as an image XObject. All pages are painted first into one
 * GlyphPage whose engine records fonts, glyphs and images in one shared Resources. Font and image
 * objects are written only after the last page, because a subset must hold every glyph any page
 * used. Fonts are parsed once per process and cached by fontFor; subset rebuilds glyf, loca and
 * hmtx, and writeFont wraps the result as a Type 0 font with a ToUnicode map built from the font's
 * cmap.
 */
#include "GlyphPdf.h"

#include "DocumentPainter.h"
#include "ReportError.h"
#include "PdfPages.h"

#include <QGlyphRun>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {
// Device pixels per inch the documents are painted at, as on the other
// PDF writers, so that text is laid out to the same sizes.
constexpr int resolution = pdfPageResolution;

// Big-endian read as TrueType tables store numbers; a read past either end gives 0 instead of
// touching memory outside the array, so a short or malformed table yields zeros. For example,
// bytes 0x01 0x2C at `at` give 300.
quint16 u16(const QByteArray &data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return quint16((uchar(data[at]) << 8) | uchar(data[at + 1]));
}
// The same bits read as signed: 0xFFFF becomes -1.
qint16 s16(const QByteArray &data, qsizetype at) { return qint16(u16(data, at)); }
// Two bounds-checked halves, high half first.
quint32 u32(const QByteArray &data, qsizetype at)
{
    return (quint32(u16(data, at)) << 16) | u16(data, at + 2);
}
// No bounds check: callers write only inside the head, hhea and maxp sizes that readFont checked,
// or at component offsets that the parts scan kept inside the glyph.
void put16(QByteArray &data, qsizetype at, quint16 value)
{
    data[at] = char(value >> 8);
    data[at + 1] = char(value & 0xff);
}
void append16(QByteArray &data, quint16 value)
{
    data.append(char(value >> 8));
    data.append(char(value & 0xff));
}
void append32(QByteArray &data, quint32 value)
{
    append16(data, quint16(value >> 16));
    append16(data, quint16(value & 0xffff));
}

// What is kept of one font for every document that uses it.
struct FontData {
    // Stays false until readFont finds glyf outlines, a full loca and an hmtx table; text in an
    // unusable font makes toBytes give no PDF.
    bool usable = false;
    QString postScriptName;
    // QMap keeps the four-byte tags sorted, which the table directory written by subset relies on.
    QMap<QByteArray, QByteArray> tables; // the tables a subset carries, glyf and loca rebuilt
    QByteArray glyf;
    // Byte offsets into glyf: glyph g spans offsets[g] to offsets[g + 1] and is empty when they
    // are equal.
    std::vector<quint32> offsets; // of each glyph in glyf, numGlyphs + 1
    int unitsPerEm = 1000;
    int numberOfHMetrics = 0;
    qint16 xMin = 0, yMin = 0, xMax = 0, yMax = 0, ascender = 0, descender = 0;
    QHash<quint32, uint> letterOf; // glyph -> the lowest code point the font maps to it

    // Glyphs past numberOfHMetrics share the last full entry's advance, so the index is clamped.
    // For example, with 3 full metrics, glyph 7 reads entry 2 at byte 8; with 0 metrics entry 0 is
    // read.
    quint16 advance(quint32 glyph) const
    {
        const QByteArray &hmtx = tables.value("hmtx");
        const int index = int(qMin<quint32>(glyph, quint32(qMax(numberOfHMetrics, 1) - 1)));
        return u16(hmtx, qsizetype(index) * 4);
    }
};

// Glyph to letter from the font's own character map (Windows Unicode:
// format 12 when there is one, else format 4).
void readLetters(const QByteArray &cmap, FontData &font)
{
    // Offsets of the chosen subtables inside cmap, -1 for none; a later matching record replaces
    // an earlier one.
    qsizetype format4 = -1, format12 = -1;
    const int count = u16(cmap, 2);
    for (int i = 0; i < count; ++i) {
        const quint16 platform = u16(cmap, 4 + i * 8);
        const quint16 encoding = u16(cmap, 6 + i * 8);
        const qsizetype at = u32(cmap, 8 + i * 8);
        // The offset is not checked: u16 gives 0 past the end, so a bad record reads as format 0
        // and is ignored.
        const quint16 format = u16(cmap, at);
        if (format == 12 && (platform == 3 || platform == 0))
            format12 = at;
        else if (format == 4 && ((platform == 3 && encoding == 1) || platform == 0))
            format4 = at;
    }
    // The first code point noted for a glyph wins; glyph 0 never gets a letter.
    const auto note = [&](uint letter, quint32 glyph) {
        if (glyph != 0 && !font.letterOf.contains(glyph))
            font.letterOf.insert(glyph, letter);
    };
    // Format 12: group count at +12, then 12-byte groups from +16, each holding a first code
    // point, a last one and the glyph of the first.
    if (format12 >= 0) {
        const quint32 groups = u32(cmap, format12 + 12);
        for (quint32 g = 0; g < groups; ++g) {
            const qsizetype at = format12 + 16 + qsizetype(g) * 12;
            const quint32 first = u32(cmap, at), last = u32(cmap, at + 4), glyph = u32(cmap, at + 8);
            // The loop ends at 0x10FFFF and after 65536 code points of one group, which bounds the
            // work a bad group can cause and keeps c from wrapping when last is 0xFFFFFFFF.
            for (quint32 c = first; c <= last && c <= 0x10ffff && c - first < 0x10000; ++c)
                note(c, glyph + (c - first));
        }
        // Format 4 is not read when format 12 was found.
        return;
    }
    if (format4 < 0)
        return;
    // Segment count doubled sits at +6; from +14 come the end codes, a 2-byte pad, start codes,
    // deltas and range offsets, each an array of one 16-bit value per segment.
    const int segments = u16(cmap, format4 + 6) / 2;
    const qsizetype ends = format4 + 14, starts = ends + segments * 2 + 2, deltas = starts + segments * 2,
                    ranges = deltas + segments * 2;
    for (int s = 0; s < segments; ++s) {
        const quint16 first = u16(cmap, starts + s * 2), last = u16(cmap, ends + s * 2);
        const quint16 delta = u16(cmap, deltas + s * 2), range = u16(cmap, ranges + s * 2);
        // Stops at 0xFFFF, the code of the closing sentinel segment.
        for (uint c = first; c <= last && c != 0xffff; ++c) {
            quint32 glyph = 0;
            if (range == 0) {
                // Without a range offset the glyph is the code plus the delta modulo 65536: code
                // 0x41 with delta 0xFFE3 gives 65 + 65507 = 65572, masked to glyph 36.
                glyph = (c + delta) & 0xffff;
            } else {
                // The range offset counts bytes from its own slot into the glyph array; a nonzero
                // glyph found there still gets the delta added.
                glyph = u16(cmap, ranges + s * 2 + range + qsizetype(c - first) * 2);
                if (glyph != 0)
                    glyph = (glyph + delta) & 0xffff;
            }
            note(c, glyph);
        }
    }
}

FontData readFont(const QRawFont &raw)
{
    // Any early return below leaves usable false.
    FontData font;
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray maxp = raw.fontTable("maxp");
    const QByteArray loca = raw.fontTable("loca");
    font.glyf = raw.fontTable("glyf");
    // The minimum sizes cover every field read below: indexToLocFormat at head byte 50,
    // numberOfHMetrics at hhea byte 34, numGlyphs at maxp byte 4. Fonts with CFF outlines have no
    // glyf or loca and stop here.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || loca.isEmpty() || font.glyf.isEmpty())
        return font; // no TrueType outlines
    const int glyphs = u16(maxp, 4);
    // A format of 1 means 32-bit offsets; 0 means 16-bit ones stored halved, hence the doubling
    // below.
    const bool longLoca = s16(head, 50) == 1;
    // loca must hold numGlyphs + 1 entries: 500 glyphs with short offsets need 1002 bytes.
    if (loca.size() < (glyphs + 1) * (longLoca ? 4 : 2))
        return font;
    font.offsets.resize(size_t(glyphs) + 1);
    for (int g = 0; g <= glyphs; ++g)
        font.offsets[size_t(g)] = longLoca ? u32(loca, g * 4) : quint32(u16(loca, g * 2)) * 2;
    // The floor of 16 keeps writeFont's 1000 / unitsPerEm from dividing by zero or blowing up.
    font.unitsPerEm = qMax<int>(16, u16(head, 18));
    font.xMin = s16(head, 36);
    font.yMin = s16(head, 38);
    font.xMax = s16(head, 40);
    font.yMax = s16(head, 42);
    font.ascender = s16(hhea, 4);
    font.descender = s16(hhea, 6);
    font.numberOfHMetrics = u16(hhea, 34);
    // Only these tables go into a subset besides the rebuilt glyf, loca and hmtx; "cvt ", fpgm and
    // prep carry the instructions the glyphs' own programs may refer to.
    for (const char *tag : {"head", "hhea", "maxp", "hmtx", "cvt ", "fpgm", "prep"}) {
        const QByteArray table = raw.fontTable(tag);
        if (!table.isEmpty())
            font.tables.insert(QByteArray(tag), table);
    }
    // Without hmtx there are no advances to write.
    if (!font.tables.contains("hmtx"))
        return font;
    readLetters(raw.fontTable("cmap"), font);
    // Family and style with spaces removed, and every character outside printable ASCII or among
    // PDF's delimiters and '#' replaced by '_', so the text can stand as a PDF name: "DejaVu Sans"
    // and "Bold" give "DejaVuSans-Bold".
    QString name = raw.familyName() + QLatin1Char('-') + raw.styleName();
    name.remove(QLatin1Char(' '));
    for (QChar &c : name) {
        if (c.unicode() < 33 || c.unicode() > 126 || QStringLiteral("()<>[]{}/%#").contains(c))
            c = QLatin1Char('_');
    }
    font.postScriptName = name;
    font.usable = true;
    return font;
}

// The fonts met so far, by the face Qt chose.
const FontData &fontFor(const QRawFont &raw)
{
    // An engine without TrueType tables (Qt's box engine, which draws a
    // character no font has) has no family either: asking for its name
    // would read past an empty list. It is a font this writer cannot embed.
    static const FontData unusable;
    // Checked before any name is asked for, per the note above.
    if (!raw.isValid() || raw.fontTable("head").isEmpty())
        return unusable;
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const FontData>> fonts;
    // Two faces agreeing on family, style name, weight and style share one entry; the newlines
    // keep the parts from running together.
    const QString key = raw.familyName() + u'\n' + raw.styleName() + u'\n' + QString::number(raw.weight())
        + u'\n' + QString::number(int(raw.style()));
    // The lock guards the static hash when documents render on several threads; readFont runs
    // under it, so each face is parsed once.
    QMutexLocker lock(&mutex);
    auto known = fonts.constFind(key);
    if (known == fonts.constEnd())
        known = fonts.insert(key, std::make_shared<const FontData>(readFont(raw)));
    return **known; // never removed, so the reference outlives the lock
}

// The glyphs a document uses of one font, with the composite glyphs'
// parts, as a TrueType font of its own: those glyphs only, numbered anew
// from 0 in their old order. `newNumber` gets each old number's new one
// (0 for a glyph left out), for the PDF's map from the document's glyph
// numbers to the subset's.
QByteArray subset(const FontData &font, const QSet<quint32> &used, std::vector<quint16> *newNumber)
{
    // Only usable fonts reach here, whose offsets hold numGlyphs + 1 entries.
    const quint32 glyphs = quint32(font.offsets.size() - 1);
    std::vector<bool> keep(glyphs, false);
    std::vector<quint32> pending(used.begin(), used.end());
    // Glyph 0 is always kept so that it stays first in the subset.
    pending.push_back(0);
    // The parts of a composite glyph: (offset of its number, number).
    const auto parts = [&](quint32 g) {
        std::vector<std::pair<qsizetype, quint16>> found;
        const qsizetype start = font.offsets[g], end = font.offsets[g + 1];
        // A composite glyph has a negative contour count in its first two bytes; its components
        // start after the 10-byte glyph header.
        if (end - start < 10 || s16(font.glyf, start) >= 0)
            return found;
        qsizetype at = start + 10;
        // Each component holds flags, a glyph number, arguments of 4 bytes (flag 0x1) or 2, then a
        // scale of 2, 4 or 8 bytes (flags 0x8, 0x40, 0x80); flag 0x20 says another follows.
        // Offsets are relative to the glyph's start so they can be patched in the copy.
        for (quint16 flags = 0x20; (flags & 0x20) && at + 4 <= end;) {
            flags = u16(font.glyf, at);
            found.emplace_back(at + 2 - start, u16(font.glyf, at + 2));
            at += 4 + ((flags & 0x1) ? 4 : 2);
            at += (flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
        }
        return found;
    };
    // Depth-first walk that adds the parts of composites, and their parts in turn; keep stops
    // revisits and cycles, and numbers past the font's count are dropped.
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        if (g >= glyphs || keep[g])
            continue;
        keep[g] = true;
        for (const auto &part : parts(g))
            pending.push_back(part.second);
    }
    // New numbers follow the old order: keeping 0, 5 and 9 maps 5 to 1 and 9 to 2.
    newNumber->assign(glyphs, 0);
    quint16 kept = 0;
    for (quint32 g = 0; g < glyphs; ++g) {
        if (keep[g])
            (*newNumber)[g] = kept++;
    }

    QByteArray glyf, loca, hmtx;
    const QByteArray &oldMetrics = font.tables.value("hmtx");
    const int metrics = qMax(font.numberOfHMetrics, 1);
    for (quint32 g = 0; g < glyphs; ++g) {
        if (!keep[g])
            continue;
        append32(loca, quint32(glyf.size()));
        // A copy of the glyph, so that component numbers are rewritten without touching the cached
        // font.
        QByteArray data = font.glyf.mid(font.offsets[g], qsizetype(font.offsets[g + 1]) - font.offsets[g]);
        for (const auto &[at, part] : parts(g))
            put16(data, at, part < glyphs ? (*newNumber)[part] : 0);
        glyf.append(data);
        // Padding to 4 bytes keeps every long loca offset aligned.
        while (glyf.size() % 4)
            glyf.append('\0');
        // Every kept glyph gets a full metric, which is why hhea's count becomes the kept count
        // below.
        append16(hmtx, font.advance(g));
        // The left side bearing: beside the advance, or in the list after
        // the last full metric.
        const qsizetype bearing = g < quint32(metrics) ? qsizetype(g) * 4 + 2 : qsizetype(metrics) * 4 + qsizetype(g - quint32(metrics)) * 2;
        append16(hmtx, u16(oldMetrics, bearing));
    }
    // The closing loca entry marks where the last glyph ends.
    append32(loca, quint32(glyf.size()));

    QMap<QByteArray, QByteArray> tables = font.tables;
    QByteArray &head = tables["head"];
    put16(head, 8, 0); // checkSumAdjustment: not needed inside a PDF
    // Clears the second half of the 32-bit checkSumAdjustment.
    put16(head, 10, 0);
    put16(head, 50, 1); // the long loca written here
    // numberOfHMetrics: each kept glyph now has a full metric entry.
    put16(tables["hhea"], 34, kept);
    put16(tables["maxp"], 4, kept);
    tables.insert("hmtx", hmtx);
    tables.insert("glyf", glyf);
    tables.insert("loca", loca);

    // The table directory, in tag order, then the tables on 4-byte bounds.
    const quint16 count = quint16(tables.size());
    // The largest power of two not above the table count, for the directory's search fields: 10
    // tables give power 8, log2 3, searchRange 128 and rangeShift 32.
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    append32(out, 0x00010000);
    append16(out, count);
    append16(out, quint16(power * 16));
    append16(out, log2);
    append16(out, quint16(count * 16 - power * 16));
    // The first table follows the 12-byte header and 16 bytes per directory entry.
    quint32 offset = 12 + count * 16;
    QByteArray body;
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        QByteArray data = it.value();
        const quint32 length = quint32(data.size());
        while (data.size() % 4)
            data.append('\0');
        quint32 sum = 0;
        // Checksum as the wrapping sum of the padded table's 32-bit words.
        for (qsizetype i = 0; i < data.size(); i += 4)
            sum += u32(data, i);
        out.append(it.key());
        append32(out, sum);
        append32(out, offset + quint32(body.size()));
        // The length recorded is the one before padding.
        append32(out, length);
        body.append(data);
    }
    return out + body;
}

// PDF number with at most three decimals and no trailing zeros: 2.0004 gives "2", 1.5 gives "1.5",
// 0.12345 gives "0.123".
QByteArray num(double value)
{
    const double whole = std::round(value);
    if (qAbs(value - whole) < 0.0005)
        return QByteArray::number(qint64(whole));
    QByteArray text = QByteArray::number(value, 'f', 3);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text;
}

// At least four uppercase hex digits, as glyph codes and UTF-16 units need; values above 0xFFFF
// are not cut but give more digits.
QByteArray hex16(uint value)
{
    return QByteArray::number(value, 16).rightJustified(4, '0').toUpper();
}

// A PDF text string in UTF-16BE hex, led by the byte-order mark; QString already holds UTF-16, so
// surrogate pairs pass through as two units.
QByteArray utf16Hex(const QString &text)
{
    QByteArray out = "FEFF";
    for (const QChar c : text)
        out += hex16(c.unicode());
    return out;
}

QByteArray deflated(const QByteArray &data) { return qCompress(data).mid(4); } // without Qt's length prefix

// The objects of one PDF file, numbered from 1, written in order.
class PdfFile {
public:
    // Numbers an object whose body is set later, so that other objects can refer to it before its
    // content is known.
    int reserve()
    {
        m_objects.emplace_back();
        return int(m_objects.size());
    }
    // Object numbers start at 1.
    void set(int number, const QByteArray &body) { m_objects[size_t(number - 1)] = body; }
    int add(const QByteArray &body)
    {
        const int number = reserve();
        set(number, body);
        return number;
    }
    // /Length counts the stored bytes, compressed when compress is set.
    int addStream(const QByteArray &dictionary, const QByteArray &data, bool compress = true)
    {
        const QByteArray bytes = compress ? deflated(data) : data;
        return add("<< " + dictionary + (compress ? " /Filter /FlateDecode" : "") + " /Length "
                   + QByteArray::number(bytes.size()) + " >>\nstream\n" + bytes + "\nendstream");
    }
    // Each object's byte offset is noted for the cross-reference table; entry 0 is the free list
    // head, and /Size counts it.
    QByteArray bytes(int root, int info) const
    {
        QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
        std::vector<qsizetype> at;
        for (size_t i = 0; i < m_objects.size(); ++i) {
            at.push_back(out.size());
            out += QByteArray::number(qsizetype(i + 1)) + " 0 obj\n" + m_objects[i] + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        out += "xref\n0 " + QByteArray::number(qsizetype(m_objects.size() + 1)) + "\n0000000000 65535 f \n";
        for (const qsizetype offset : at)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_objects.size() + 1)) + " /Root "
            + QByteArray::number(root) + " 0 R /Info " + QByteArray::number(info) + " 0 R >>\nstartxref\n"
            + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }

private:
    std::vector<QByteArray> m_objects;
};

// What the pages of one document use: fonts with their glyphs, images.
struct Resources {
    // The index of a font or image in these lists is the number in its /F or /Im resource name.
    struct UsedFont {
        const FontData *font;
        QSet<quint32> glyphs;
    };
    std::vector<UsedFont> fonts;
    // Keyed by address: cached FontData is never freed, so one face keeps one entry.
    QHash<const FontData *, int> fontIndex;
    std::vector<QImage> images;
    QHash<qint64, int> imageIndex;

    int font(const FontData *font)
    {
        const auto known = fontIndex.constFind(font);
        if (known != fontIndex.constEnd())
            return *known;
        fonts.push_back({font, {}});
        fontIndex.insert(font, int(fonts.size() - 1));
        return int(fonts.size() - 1);
    }
    int image(const QImage &image)
    {
        // Copies of one QImage share a cache key, so an image drawn many times is embedded once.
        const auto known = imageIndex.constFind(image.cacheKey());
        if (known != imageIndex.constEnd())
            return *known;
        images.push_back(image);
        imageIndex.insert(image.cacheKey(), int(images.size() - 1));
        return int(images.size() - 1);
    }
};

void appendPath(QByteArray &out, const QPainterPath &path)
{
    // A curve is one CurveTo element followed by two CurveToData ones (second control point, end
    // point), taken together; hence the skip of 2.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out += num(e.x) + ' ' + num(e.y) + " m\n";
            break;
        case QPainterPath::LineToElement:
            out += num(e.x) + ' ' + num(e.y) + " l\n";
            break;
        case QPainterPath::CurveToElement: {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            out += num(e.x) + ' ' + num(e.y) + ' ' + num(c2.x) + ' ' + num(c2.y) + ' ' + num(end.x) + ' ' + num(end.y)
                + " c\n";
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

QByteArray colour(const QColor &color, const char *op)
{
    // Components from 0 to 1 as PDF wants them; alpha is not written.
    const QColor rgb = color.toRgb();
    return num(rgb.redF()) + ' ' + num(rgb.greenF()) + ' ' + num(rgb.blueF()) + ' ' + op + '\n';
}

// Draws what QPainter hands it into a page's content, in device pixels.
class GlyphEngine : public QPaintEngine {
public:
    explicit GlyphEngine(Resources &resources) : QPaintEngine(AllFeatures), m_resources(resources) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    // The state is read from the painter in enter and paint instead.
    void updateState(const QPaintEngineState &) override {} // read from the painter when drawing

    // Gives a page's content and empties the buffer for the next page.
    QByteArray takeContent() { return std::exchange(m_content, QByteArray()); }
    // Once set it stays set for every later page.
    bool missingFont() const { return m_missingFont; }

    void drawPath(const QPainterPath &path) override
    {
        enter();
        appendPath(m_content, path);
        paint(true, path.fillRule() == Qt::OddEvenFill);
        leave();
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        enter();
        m_content += num(points[0].x()) + ' ' + num(points[0].y()) + " m\n";
        for (int i = 1; i < count; ++i)
            m_content += num(points[i].x()) + ' ' + num(points[i].y()) + " l\n";
        // Polygons are closed with "h"; a polyline stays open and is stroked only.
        if (mode != PolylineMode)
            m_content += "h\n";
        paint(mode != PolylineMode, mode == OddEvenMode);
        leave();
    }

    void drawLines(const QLineF *lines, int count) override
    {
        enter();
        for (int i = 0; i < count; ++i)
            m_content += num(lines[i].x1()) + ' ' + num(lines[i].y1()) + " m " + num(lines[i].x2()) + ' '
                + num(lines[i].y2()) + " l\n";
        paint(false, false);
        leave();
    }

    void drawRects(const QRectF *rects, int count) override
    {
        enter();
        for (int i = 0; i < count; ++i)
            m_content += num(rects[i].x()) + ' ' + num(rects[i].y()) + ' ' + num(rects[i].width()) + ' '
                + num(rects[i].height()) + " re\n";
        paint(true, false);
        leave();
    }

    void drawImage(const QRectF &target, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        if (image.isNull() || source.isEmpty())
            return;
        // The image is copied only when just part of it is drawn.
        const QImage part = source == QRectF(image.rect()) ? image : image.copy(source.toAlignedRect());
        const int index = m_resources.image(part);
        enter();
        // The image's unit square, its first row at the top.
        m_content += num(target.width()) + " 0 0 " + num(-target.height()) + ' ' + num(target.x()) + ' '
            + num(target.y() + target.height()) + " cm /Im" + QByteArray::number(index) + " Do\n";
        leave();
    }

    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }

    // One run of text in one font on one line, its baseline starting at
    // `origin`, shaped again the way Qt shaped it.
    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        const QString text = item.text();
        if (text.isEmpty())
            return;
        const ShapedText shaped = ShapedText::of(origin, item, painter()->device());
        const QPointF offset = shaped.offset;
        enter();
        m_content += colour(painter()->pen().color(), "rg") + "BT\n";
        for (const QGlyphRun &run : shaped.runs) {
            // fontFor locks its cache, so this may run on several threads.
            const FontData &font = fontFor(run.rawFont());
            // The run is left out but the document is marked, so toBytes gives no PDF rather than
            // one missing text.
            if (!font.usable) {
                m_missingFont = true;
                continue;
            }
            const int index = m_resources.font(&font);
            QSet<quint32> &used = m_resources.fonts[size_t(index)].glyphs;
            // The size is in device pixels, like everything else in the content, and scaled to
            // points with the page.
            m_content += "/F" + QByteArray::number(index) + ' ' + num(run.rawFont().pixelSize()) + " Tf\n";
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                used.insert(glyphs[i]);
                // Text space upright again on the page's downward axis.
                m_content += "1 0 0 -1 " + num(offset.x() + positions[i].x()) + ' ' + num(offset.y() + positions[i].y())
                    + " Tm <" + hex16(glyphs[i]) + "> Tj\n";
            }
        }
        m_content += "ET\n";
        leave();
    }

private:
    // The painter's transformation and clip for one drawing.
    void enter()
    {
        // Saves the graphics state so leave can restore it and no transform or clip leaks into the
        // next drawing.
        m_content += "q\n";
        const QTransform t = painter()->transform();
        if (!t.isIdentity())
            m_content += num(t.m11()) + ' ' + num(t.m12()) + ' ' + num(t.m21()) + ' ' + num(t.m22()) + ' ' + num(t.dx())
                + ' ' + num(t.dy()) + " cm\n";
        // The clip is in the painter's logical coordinates, so it must follow the cm above to land
        // in the same space.
        if (painter()->hasClipping()) {
            const QPainterPath clip = painter()->clipPath();
            appendPath(m_content, clip);
            // "W n" sets the clip without painting the path.
            m_content += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
        }
    }

    void leave() { m_content += "Q\n"; }

    void paint(bool fill, bool evenOdd)
    {
        const QBrush brush = painter()->brush();
        const QPen pen = painter()->pen();
        const bool stroke = pen.style() != Qt::NoPen;
        // Filling needs both a closed shape and a brush.
        fill = fill && brush.style() != Qt::NoBrush;
        if (fill)
            m_content += colour(brush.color(), "rg");
        if (stroke) {
            // Cap: flat is butt (0), round 1, square 2; join: bevel 2, round 1, anything else
            // miter 0.
            m_content += colour(pen.color(), "RG") + num(pen.widthF()) + " w "
                + (pen.capStyle() == Qt::FlatCap ? "0" : pen.capStyle() == Qt::RoundCap ? "1" : "2") + " J "
                + (pen.joinStyle() == Qt::BevelJoin ? "2" : pen.joinStyle() == Qt::RoundJoin ? "1" : "0") + " j\n";
            if (pen.style() != Qt::SolidLine) {
                // Qt measures dashes in pen widths.
                const qreal unit = qMax<qreal>(pen.widthF(), 1);
                QByteArray dashes;
                for (const qreal d : pen.dashPattern())
                    dashes += num(d * unit) + ' ';
                m_content += '[' + dashes + "] " + num(pen.dashOffset() * unit) + " d\n";
            }
        }
        // Fill and stroke pick B, fill alone f, stroke alone S, with a star for even-odd; "n" ends
        // a path that is neither.
        m_content += fill && stroke ? (evenOdd ? "B*\n" : "B\n")
            : fill                  ? (evenOdd ? "f*\n" : "f\n")
            : stroke                ? "S\n"
                                    : "n\n";
    }

    Resources &m_resources;
    QByteArray m_content;
    bool m_missingFont = false;
};

// A page of the document as a paint device of `resolution` pixels per inch.
class GlyphPage : public QPaintDevice {
public:
    // One page serves every page of a document; takeContent empties its engine between pages.
    GlyphPage(Resources &resources, const QSizeF &sizeMm) : m_engine(resources), m_sizeMm(sizeMm) {}
    ~GlyphPage() override = default;

    QPaintEngine *paintEngine() const override { return &m_engine; }
    GlyphEngine &engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        return pdfPageMetric(metric, m_sizeMm, devicePixelRatioFScale());
    }

private:
    // Mutable because paintEngine() is const yet returns the engine to draw with.
    mutable GlyphEngine m_engine;
    QSizeF m_sizeMm;
};

// The objects of one embedded font: Type 0 over a CID TrueType subset.
int writeFont(PdfFile &file, const Resources::UsedFont &used, int number)
{
    const FontData &font = *used.font;
    const double scale = 1000.0 / font.unitsPerEm;
    // A subset's name starts with six capital letters of its own.
    QByteArray tag;
    // Six letters from the font's number, least significant first: 0 gives "AAAAAA", 27 gives
    // "BBAAAA".
    for (int i = 0, n = number; i < 6; ++i, n /= 26)
        tag += char('A' + n % 26);
    const QByteArray name = tag + '+' + font.postScriptName.toLatin1();

    std::vector<quint16> newNumber;
    const QByteArray sfnt = subset(font, used.glyphs, &newNumber);
    // /Length1 is the uncompressed font size, as the font stream needs besides its compressed
    // length.
    const int fontFile = file.addStream("/Length1 " + QByteArray::number(sfnt.size()), sfnt);
    // The document's glyph numbers (its CIDs) to the subset's.
    std::vector<quint32> glyphs(used.glyphs.begin(), used.glyphs.end());
    std::sort(glyphs.begin(), glyphs.end());
    QByteArray toSubset;
    // Two bytes per CID from 0 up to the highest one used, each the subset's glyph number: CID 7
    // maps to newNumber[7]; unused CIDs map to 0.
    for (quint32 cid = 0; !glyphs.empty() && cid <= glyphs.back(); ++cid)
        append16(toSubset, cid < newNumber.size() ? newNumber[cid] : 0);
    const int cidToGid = file.addStream(QByteArray(), toSubset);
    // Bounding box and metrics scaled to 1000 units per em; with 2048 units the scale is about
    // 0.488. The cap height is the ascender.
    const int descriptor = file.add(
        "<< /Type /FontDescriptor /FontName /" + name + " /Flags 4 /FontBBox [" + num(font.xMin * scale) + ' '
        + num(font.yMin * scale) + ' ' + num(font.xMax * scale) + ' ' + num(font.yMax * scale)
        + "] /ItalicAngle 0 /Ascent " + num(font.ascender * scale) + " /Descent " + num(font.descender * scale)
        + " /CapHeight " + num(font.ascender * scale) + " /StemV 80 /FontFile2 " + QByteArray::number(fontFile)
        + " 0 R >>");

    QByteArray widths;
    for (const quint32 g : glyphs)
        widths += QByteArray::number(g) + " [" + num(font.advance(g) * scale) + "] ";
    const int cidFont = file.add("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                                 + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                   " /FontDescriptor "
                                 + QByteArray::number(descriptor) + " 0 R /CIDToGIDMap " + QByteArray::number(cidToGid)
                                 + " 0 R /W [" + widths + "] >>");

    // Each glyph's letter, so that the text reads back.
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Glyphs the cmap gives no letter get no entry and read back as nothing.
    std::vector<std::pair<quint32, uint>> letters;
    for (const quint32 g : glyphs) {
        const auto letter = font.letterOf.constFind(g);
        if (letter != font.letterOf.constEnd())
            letters.emplace_back(g, *letter);
    }
    // Blocks of at most 100 mappings, the most one bfchar block may hold.
    for (size_t from = 0; from < letters.size(); from += 100) {
        const size_t count = qMin<size_t>(100, letters.size() - from);
        map += QByteArray::number(qsizetype(count)) + " beginbfchar\n";
        for (size_t i = from; i < from + count; ++i) {
            const uint c = letters[i].second;
            QByteArray text;
            // Code points above the Basic Multilingual Plane are written as a UTF-16 surrogate
            // pair.
            if (c > 0xffff)
                text = hex16(QChar::highSurrogate(c)) + hex16(QChar::lowSurrogate(c));
            else
                text = hex16(c);
            map += '<' + hex16(letters[i].first) + "> <" + text + ">\n";
        }
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const int toUnicode = file.addStream(QByteArray(), map);
    // Identity-H: the two-byte codes in the content are the CIDs, which are the document's own
    // glyph numbers.
    return file.add("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts ["
                    + QByteArray::number(cidFont) + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
}

// Rows are copied one at a time because QImage pads each scan line to 4 bytes; the PDF wants them
// packed.
int writeImage(PdfFile &file, const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    pixels.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
    for (int y = 0; y < rgb.height(); ++y)
        pixels.append(reinterpret_cast<const char *>(rgb.constScanLine(y)), qsizetype(rgb.width()) * 3);
    QByteArray mask;
    // Transparency is kept as a separate grey soft mask of the same size.
    if (image.hasAlphaChannel()) {
        const QImage alpha = image.convertToFormat(QImage::Format_Alpha8);
        QByteArray levels;
        for (int y = 0; y < alpha.height(); ++y)
            levels.append(reinterpret_cast<const char *>(alpha.constScanLine(y)), alpha.width());
        mask = " /SMask " + QByteArray::number(file.addStream("/Type /XObject /Subtype /Image /Width "
                                                                  + QByteArray::number(image.width()) + " /Height "
                                                                  + QByteArray::number(image.height())
                                                                  + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                                                              levels))
            + " 0 R";
    }
    return file.addStream("/Type /XObject /Subtype /Image /Width " + QByteArray::number(image.width()) + " /Height "
                              + QByteArray::number(image.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8" + mask,
                          pixels);
}
}

QByteArray GlyphPdf::toBytes(const RenderedDocument &doc)
{
    // Millimetres to whole points: 210 mm gives 595.
    const QSizeF points(qRound(doc.pageSizeMm.width() * 72 / 25.4), qRound(doc.pageSizeMm.height() * 72 / 25.4));
    if (points.isEmpty())
        throw ReportError(QStringLiteral("tamanho de página inválido para PDF"));

    PdfFile file;
    // Catalog, page tree and shared resources are reserved first, so they take numbers 1 to 3 and
    // pages can refer to them before their bodies exist.
    const int catalog = file.reserve();
    const int pageTree = file.reserve();
    const int resources = file.reserve();
    // One set of resources for all pages, so every page shares one resource dictionary.
    Resources used;
    QByteArray kids;
    bool missingFont = false;
    {
        GlyphPage page(used, doc.pageSizeMm);
        for (const RenderedPage &rendered : doc.pages) {
            QPainter painter;
            if (!painter.begin(&page))
                throw ReportError(QStringLiteral("não foi possível iniciar o PDF"));
            DocumentPainter::paintPage(painter, rendered, resolution / 25.4);
            painter.end();
            // Device pixels, downwards from the top left corner, onto the
            // page's points, upwards from the bottom left one.
            const QByteArray content = "q " + num(72.0 / resolution) + " 0 0 " + num(-72.0 / resolution) + " 0 "
                + num(points.height()) + " cm\n" + page.engine().takeContent() + "Q\n";
            const int contents = file.addStream(QByteArray(), content);
            kids += QByteArray::number(file.add("<< /Type /Page /Parent " + QByteArray::number(pageTree)
                                                + " 0 R /MediaBox [0 0 " + num(points.width()) + ' ' + num(points.height())
                                                + "] /Resources " + QByteArray::number(resources) + " 0 R /Contents "
                                                + QByteArray::number(contents) + " 0 R >>"))
                + " 0 R ";
        }
        // Read before the page goes out of scope with its engine.
        missingFont = page.engine().missingFont();
    }
    // An empty result, not a PDF, when any text run's font could not be embedded.
    if (missingFont)
        return {};

    QByteArray fonts, images;
    // Fonts are written only now, after every page, so each subset holds all glyphs the document
    // uses.
    for (size_t i = 0; i < used.fonts.size(); ++i)
        fonts += "/F" + QByteArray::number(qsizetype(i)) + ' '
            + QByteArray::number(writeFont(file, used.fonts[i], int(i))) + " 0 R ";
    for (size_t i = 0; i < used.images.size(); ++i)
        images += "/Im" + QByteArray::number(qsizetype(i)) + ' ' + QByteArray::number(writeImage(file, used.images[i]))
            + " 0 R ";
    file.set(resources, "<< /ProcSet [/PDF /Text /ImageB /ImageC] /Font << " + fonts + ">> /XObject << " + images + ">> >>");
    file.set(pageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(doc.pages.size()) + " >>");
    file.set(catalog, "<< /Type /Catalog /Pages " + QByteArray::number(pageTree) + " 0 R >>");
    // The title goes as UTF-16 so any letters survive.
    const int info = file.add("<< /Creator <" + utf16Hex(QStringLiteral("Bandeli")) + "> /Title <" + utf16Hex(doc.title)
                              + "> >>");
    return file.bytes(catalog, info);
}
