/*
 * Converts a ReportTemplate to indented JSON and back. write builds a root holding the format
 * name, version, page, printer, parameters, data views and a band tree, and omits keys that are
 * empty or at their model default. read first checks that the bytes parse, that the format name
 * matches and that the version lies between 1 and currentVersion. It then walks every level with a
 * Reader, which keeps only the first error and prefixes it with a path such as
 * "bands[2].elements[0]". *report changes only when the whole document reads.
 */
#include "TemplateStorage.h"

#include "Barcode.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace {
// Keys of the stored form; see doc/report-template-format.md.
const QString kFormat = QStringLiteral("format");
const QString kVersion = QStringLiteral("version");
const QString kName = QStringLiteral("name");
const QString kPage = QStringLiteral("page");
const QString kPaper = QStringLiteral("paper");
const QString kOrientation = QStringLiteral("orientation");
const QString kWidth = QStringLiteral("widthMm");
const QString kHeight = QStringLiteral("heightMm");
const QString kMargins = QStringLiteral("marginsMm");
const QString kPrinter = QStringLiteral("printer");
const QString kCopies = QStringLiteral("copies");
const QString kDuplex = QStringLiteral("duplex");
const QString kParameters = QStringLiteral("parameters");
const QString kType = QStringLiteral("type");
const QString kValue = QStringLiteral("value");
const QString kDataViews = QStringLiteral("dataViews");
const QString kSql = QStringLiteral("sql");
const QString kMaster = QStringLiteral("master");
const QString kBands = QStringLiteral("bands");
const QString kKind = QStringLiteral("kind");
const QString kDataView = QStringLiteral("dataView");
const QString kElements = QStringLiteral("elements");
const QString kChildren = QStringLiteral("children");
const QString kGroups = QStringLiteral("groups");
const QString kHeader = QStringLiteral("header");
const QString kFooter = QStringLiteral("footer");
const QString kRect = QStringLiteral("rectMm");
const QString kText = QStringLiteral("text");
const QString kColumn = QStringLiteral("column");
const QString kExpression = QStringLiteral("expression");
const QString kFormatName = QStringLiteral("format");
const QString kVisibleWhen = QStringLiteral("visibleWhen");
const QString kFont = QStringLiteral("font");
const QString kFamily = QStringLiteral("family");
const QString kPointSize = QStringLiteral("pointSize");
const QString kWeight = QStringLiteral("weight");
const QString kItalic = QStringLiteral("italic");
const QString kAlign = QStringLiteral("align");
const QString kWordWrap = QStringLiteral("wordWrap");
const QString kBorders = QStringLiteral("borders");
const QString kPenWidth = QStringLiteral("penWidthMm");
const QString kColor = QStringLiteral("color");
const QString kImageData = QStringLiteral("imageData");
const QString kStretch = QStringLiteral("stretch");
const QString kSymbology = QStringLiteral("symbology");
const QString kShowText = QStringLiteral("showText");

const QString kPortrait = QStringLiteral("portrait");
const QString kLandscape = QStringLiteral("landscape");
const QString kDateForm = QStringLiteral("yyyy-MM-dd");

// Any value that reaches the end of the switch, Left included, is written as "left". That is also
// the value Reader::element assumes when the key is missing.
QString alignName(ReportElement::Align align)
{
    switch (align) {
    case ReportElement::Align::Center: return QStringLiteral("center");
    case ReportElement::Align::Right: return QStringLiteral("right");
    case ReportElement::Align::Left: break;
    }
    return QStringLiteral("left");
}

// Sides of a border in the order they are written.
using Side = ReportElement::Side;
// One table serves both directions. bordersArray writes sides in this order and Reader::borders
// looks names up here, so a side added to this table is both written and accepted.
constexpr std::pair<Side, const char *> sideNames[]{
    {Side::Left, "left"}, {Side::Top, "top"}, {Side::Right, "right"}, {Side::Bottom, "bottom"}};

// For example, Left|Bottom becomes ["left","bottom"], always in table order whatever order the
// flags were set in.
QJsonArray bordersArray(ReportElement::Borders borders)
{
    QJsonArray a;
    for (const auto &[side, name] : sideNames)
        if (borders.testFlag(side))
            a.append(QLatin1String(name));
    return a;
}

// The order x, y, width, height matches the v[0]..v[3] that Reader::rect rebuilds the rectangle
// from.
QJsonArray rectArray(const QRectF &r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Empty strings are left out. Reader::text leaves a field untouched when its key is missing, so an
// empty text reads back as whatever the freshly built model holds.
void putText(QJsonObject &o, const QString &key, const QString &value)
{
    if (!value.isEmpty())
        o.insert(key, value);
}

// An unset or null value is written as JSON null. Reader::parameter skips null, so the parameter
// comes back with no value rather than an empty one.
QJsonValue parameterValue(const ReportParameter &p)
{
    if (!p.value.isValid() || p.value.isNull())
        return QJsonValue::Null;
    switch (p.type) {
    case ReportParameter::Type::Boolean: return p.value.toBool();
    // Integers travel as text so that no 64-bit value loses digits in a
    // JSON number.
    case ReportParameter::Type::Integer: return QString::number(p.value.toLongLong());
    case ReportParameter::Type::Date: return p.value.toDate().toString(kDateForm);
    case ReportParameter::Type::Text: break;
    }
    return p.value.toString();
}

QJsonObject elementObject(const ReportElement &e)
{
    // A default-constructed element gives the baseline. Font, alignment, pen width and colour are
    // written only where they differ from it.
    const ReportElement defaults;
    QJsonObject o;
    o.insert(kKind, ReportElement::kindName(e.kind));
    o.insert(kRect, rectArray(e.rectMm));
    // A name given in the designer only; unnamed elements keep their bytes.
    putText(o, kName, e.name);
    putText(o, kText, e.text);
    putText(o, kDataView, e.dataView);
    putText(o, kColumn, e.column);
    putText(o, kExpression, e.expression);
    putText(o, kFormatName, e.format);
    putText(o, kVisibleWhen, e.visibleWhen);
    // Kinds that use a font always store it, even at default values. Other kinds store a font only
    // when it was changed.
    if (e.usesFont() || e.font != defaults.font)
        o.insert(kFont, QJsonObject{{kFamily, e.font.family}, {kPointSize, e.font.pointSize},
                                    {kWeight, e.font.weight}, {kItalic, e.font.italic}});
    if (e.align != defaults.align)
        o.insert(kAlign, alignName(e.align));
    if (e.wordWrap)
        o.insert(kWordWrap, true);
    if (e.stretch)
        o.insert(kStretch, true);
    // Bar-code keys only on bar codes: other elements keep their bytes.
    if (e.kind == ReportElement::Kind::Barcode) {
        // The symbology is written for every bar code, even when it is empty. Reader::element then
        // checks it with Barcode::fromName and refuses names it does not know.
        o.insert(kSymbology, e.symbology);
        if (e.showText)
            o.insert(kShowText, true);
    }
    // Left out when no side is drawn, so templates without borders keep
    // the bytes they had before borders existed.
    if (e.borders)
        o.insert(kBorders, bordersArray(e.borders));
    if (e.penWidthMm != defaults.penWidthMm)
        o.insert(kPenWidth, e.penWidthMm);
    // HexArgb keeps the alpha channel as #AARRGGBB, a form the QColor string constructor in
    // Reader::element accepts.
    if (e.color != defaults.color)
        o.insert(kColor, e.color.name(QColor::HexArgb));
    // Raw image bytes are stored as base64 text. The reader decodes them with
    // AbortOnBase64DecodingErrors, so any damaged character fails the load.
    if (!e.imageData.isEmpty())
        o.insert(kImageData, QString::fromLatin1(e.imageData.toBase64()));
    return o;
}

// The recursion mirrors Reader::band. Child bands and each group's header and footer go through
// bandObject again, and elements are always written as an array, even an empty one.
QJsonObject bandObject(const ReportBand &b)
{
    QJsonObject o;
    o.insert(kKind, ReportBand::kindName(b.kind));
    o.insert(kHeight, b.heightMm);
    putText(o, kName, b.name);
    putText(o, kDataView, b.dataView);
    QJsonArray elements;
    for (const ReportElement &e : b.elements)
        elements.append(elementObject(e));
    o.insert(kElements, elements);
    if (!b.children.isEmpty()) {
        QJsonArray children;
        for (const ReportBand &c : b.children)
            children.append(bandObject(c));
        o.insert(kChildren, children);
    }
    if (!b.groups.isEmpty()) {
        QJsonArray groups;
        for (const ReportGroup &g : b.groups) {
            QJsonObject go;
            go.insert(kColumn, g.column);
            // The header and footer carry their own kind. The reader also accepts them without
            // one, taking the kind from the slot they sit in.
            go.insert(kHeader, bandObject(g.header));
            go.insert(kFooter, bandObject(g.footer));
            groups.append(go);
        }
        o.insert(kGroups, groups);
    }
    return o;
}

// Reads one level of the stored form, remembering where it is so that an
// error names the place ("bands[2].elements[0]: ...").
class Reader {
public:
    // Holds the first failure only. Every read method returns false on failure, so callers chain
    // them with && or || and stop at the first problem.
    QString error;

    // The first message wins and later calls keep it. With an empty place the text stands alone;
    // with where "page" it reads "page: <what>".
    bool fail(const QString &where, const QString &what)
    {
        if (error.isEmpty())
            error = where.isEmpty() ? what : QStringLiteral("%1: %2").arg(where, what);
        return false;
    }

    // A missing or null key succeeds and leaves *out as it was. Any other non-string fails, naming
    // the key.
    bool text(const QJsonObject &o, const QString &key, const QString &where, QString *out)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return true;
        if (!v.isString())
            return fail(where, QStringLiteral("\"%1\" deve ser um texto").arg(key));
        *out = v.toString();
        return true;
    }

    // Only a missing key is optional here. Unlike text, a JSON null counts as the wrong type and
    // fails. boolean and array below follow the same rule.
    bool number(const QJsonObject &o, const QString &key, const QString &where, double *out)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return true;
        if (!v.isDouble())
            return fail(where, QStringLiteral("\"%1\" deve ser um número").arg(key));
        *out = v.toDouble();
        return true;
    }

    bool boolean(const QJsonObject &o, const QString &key, const QString &where, bool *out)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return fail(where, QStringLiteral("\"%1\" deve ser verdadeiro ou falso").arg(key));
        *out = v.toBool();
        return true;
    }

    bool array(const QJsonObject &o, const QString &key, const QString &where, QJsonArray *out)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return true;
        if (!v.isArray())
            return fail(where, QStringLiteral("\"%1\" deve ser uma lista").arg(key));
        *out = v.toArray();
        return true;
    }

    // The index is not range-checked. Every caller loops below a.size().
    bool objectAt(const QJsonArray &a, int i, const QString &where, QJsonObject *out)
    {
        if (!a.at(i).isObject())
            return fail(where, QStringLiteral("deve ser um objeto"));
        *out = a.at(i).toObject();
        return true;
    }

    // A missing key or an empty array keeps *out. Otherwise the array must hold exactly four
    // numbers, and only width and height must be non-negative. For example, [-2, 5, 40, 8] is
    // accepted with a negative x.
    bool rect(const QJsonObject &o, const QString &where, QRectF *out)
    {
        QJsonArray a;
        if (!array(o, kRect, where, &a))
            return false;
        if (a.isEmpty())
            return true;
        if (a.size() != 4)
            return fail(where, QStringLiteral("\"%1\" deve ter quatro números").arg(kRect));
        double v[4];
        for (int i = 0; i < 4; ++i) {
            if (!a.at(i).isDouble())
                return fail(where, QStringLiteral("\"%1\" deve ter quatro números").arg(kRect));
            v[i] = a.at(i).toDouble();
        }
        if (v[2] < 0 || v[3] < 0)
            return fail(where, QStringLiteral("largura e altura não podem ser negativas"));
        *out = QRectF(v[0], v[1], v[2], v[3]);
        return true;
    }

    bool page(const QJsonObject &o, PageSetup *page)
    {
        const QString where = kPage;
        // Only "landscape" changes page->orientation. "portrait", or a missing key, leaves the
        // orientation the page already had.
        QString orientation = kPortrait;
        if (!text(o, kPaper, where, &page->paper) || !text(o, kOrientation, where, &orientation)
            || !number(o, kWidth, where, &page->widthMm) || !number(o, kHeight, where, &page->heightMm))
            return false;
        // This runs after reading, so with no "paper" key it checks the paper already in *page.
        if (!PageSetup::knownPaper(page->paper))
            return fail(where, QStringLiteral("papel desconhecido \"%1\"").arg(page->paper));
        if (orientation == kLandscape)
            page->orientation = PageSetup::Orientation::Landscape;
        else if (orientation != kPortrait)
            return fail(where, QStringLiteral("orientação desconhecida \"%1\"").arg(orientation));
        QJsonArray m;
        if (!array(o, kMargins, where, &m))
            return false;
        if (!m.isEmpty()) {
            // Margins are stored as left, top, right, bottom, the same order write uses. Each of
            // the four must be a number; null counts as wrong.
            if (m.size() != 4 || !m[0].isDouble() || !m[1].isDouble() || !m[2].isDouble() || !m[3].isDouble())
                return fail(where, QStringLiteral("\"%1\" deve ter quatro números").arg(kMargins));
            page->marginsMm = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
        }
        // The combined check runs last, after size and margins are both known. Page width and
        // content width must be positive, and content height is required only for non-roll paper.
        const QSizeF content = page->contentSizeMm();
        if (page->pageSizeMm().width() <= 0 || content.width() <= 0 || (!page->isRoll() && content.height() <= 0))
            return fail(where, QStringLiteral("as margens não deixam espaço na página"));
        return true;
    }

    bool printer(const QJsonObject &o, PrinterSetup *printer)
    {
        // Copies are read as a double so that a fraction can be caught. 3 is accepted, while 2.5,
        // 0 and 1000 fail. With no "copies" key the current value goes through the same check.
        double copies = printer->copies;
        if (!text(o, kName, kPrinter, &printer->printerName) || !number(o, kCopies, kPrinter, &copies)
            || !boolean(o, kDuplex, kPrinter, &printer->duplex))
            return false;
        if (copies < 1 || copies > 999 || copies != int(copies))
            return fail(kPrinter, QStringLiteral("número de cópias inválido"));
        printer->copies = int(copies);
        return true;
    }

    bool parameter(const QJsonObject &o, const QString &where, ReportParameter *p)
    {
        // The type defaults to text when the key is missing. The name is required, and an empty
        // name fails.
        QString type = QStringLiteral("text");
        if (!text(o, kName, where, &p->name) || !text(o, kType, where, &type))
            return false;
        if (p->name.isEmpty())
            return fail(where, QStringLiteral("parâmetro sem nome"));
        if (!ReportParameter::typeFromName(type, &p->type))
            return fail(where, QStringLiteral("tipo de parâmetro desconhecido \"%1\"").arg(type));
        const QJsonValue v = o.value(kValue);
        // A missing or null value leaves p->value as the parameter was constructed, matching what
        // write emits for an unset value.
        if (v.isUndefined() || v.isNull())
            return true;
        switch (p->type) {
        case ReportParameter::Type::Text:
            if (!v.isString())
                return fail(where, QStringLiteral("valor deve ser um texto"));
            p->value = v.toString();
            break;
        case ReportParameter::Type::Boolean:
            if (!v.isBool())
                return fail(where, QStringLiteral("valor deve ser verdadeiro ou falso"));
            p->value = v.toBool();
            break;
        case ReportParameter::Type::Integer: {
            bool ok = false;
            // QJsonValue::toString gives an empty string for a JSON number, so only a string of
            // digits converts. That is the form parameterValue writes.
            const qlonglong n = v.toString().toLongLong(&ok);
            if (!ok)
                return fail(where, QStringLiteral("valor deve ser um número inteiro"));
            p->value = n;
            break;
        }
        case ReportParameter::Type::Date: {
            // Dates must be exactly yyyy-MM-dd. A non-string value becomes an empty string and
            // gives an invalid date.
            const QDate d = QDate::fromString(v.toString(), kDateForm);
            if (!d.isValid())
                return fail(where, QStringLiteral("valor deve ser uma data aaaa-mm-dd"));
            p->value = d;
            break;
        }
        }
        return true;
    }

    bool font(const QJsonObject &o, const QString &where, FontSpec *font)
    {
        const QJsonValue v = o.value(kFont);
        if (v.isUndefined())
            return true;
        if (!v.isObject())
            return fail(where, QStringLiteral("\"font\" deve ser um objeto"));
        const QJsonObject f = v.toObject();
        // Each sub-key is optional and starts from the current font. Both range checks run even
        // when their key was absent, so they apply to the prior values too. The weight is cut to
        // an int, so 400.7 becomes 400.
        double weight = font->weight;
        if (!text(f, kFamily, where, &font->family) || !number(f, kPointSize, where, &font->pointSize)
            || !number(f, kWeight, where, &weight) || !boolean(f, kItalic, where, &font->italic))
            return false;
        if (font->pointSize <= 0 || font->pointSize > 500)
            return fail(where, QStringLiteral("tamanho de fonte inválido"));
        if (weight < 100 || weight > 900)
            return fail(where, QStringLiteral("peso de fonte fora de 100 a 900"));
        font->weight = int(weight);
        return true;
    }

    bool borders(const QJsonObject &o, const QString &where, ReportElement::Borders *out)
    {
        // A missing key yields an empty array. Unlike the other readers, this overwrites *out with
        // no sides rather than keeping it.
        QJsonArray a;
        if (!array(o, kBorders, where, &a))
            return false;
        ReportElement::Borders sides;
        for (const QJsonValue &v : std::as_const(a)) {
            if (!v.isString())
                return fail(where, QStringLiteral("\"%1\" deve ser uma lista de lados (left, top, right, bottom)").arg(kBorders));
            const QString name = v.toString();
            const auto known = std::find_if(std::begin(sideNames), std::end(sideNames),
                                            [&name](const auto &side) { return name == QLatin1String(side.second); });
            if (known == std::end(sideNames))
                return fail(where, QStringLiteral("lado de borda desconhecido \"%1\"").arg(name));
            // A side named twice, as in ["left","left"], is refused rather than merged.
            if (sides.testFlag(known->first))
                return fail(where, QStringLiteral("lado de borda \"%1\" repetido").arg(name));
            sides |= known->first;
        }
        *out = sides;
        return true;
    }

    bool element(const QJsonObject &o, const QString &where, ReportElement *e)
    {
        QString kind, align = QStringLiteral("left"), color, image;
        // The kind is read and checked before every other key, so an unknown kind is reported
        // ahead of any other error in the element.
        if (!text(o, kKind, where, &kind))
            return false;
        if (!ReportElement::kindFromName(kind, &e->kind))
            return fail(where, QStringLiteral("tipo de elemento desconhecido \"%1\"").arg(kind));
        if (!rect(o, where, &e->rectMm) || !text(o, kName, where, &e->name) || !text(o, kText, where, &e->text) || !text(o, kDataView, where, &e->dataView)
            || !text(o, kColumn, where, &e->column) || !text(o, kExpression, where, &e->expression)
            || !text(o, kFormatName, where, &e->format) || !text(o, kVisibleWhen, where, &e->visibleWhen)
            || !font(o, where, &e->font) || !text(o, kAlign, where, &align) || !boolean(o, kWordWrap, where, &e->wordWrap)
            || !borders(o, where, &e->borders) || !boolean(o, kStretch, where, &e->stretch)
            || !number(o, kPenWidth, where, &e->penWidthMm) || !text(o, kColor, where, &color)
            || !text(o, kImageData, where, &image) || !text(o, kSymbology, where, &e->symbology)
            || !boolean(o, kShowText, where, &e->showText))
            return false;
        Barcode::Symbology symbology;
        // The symbology is checked only on bar codes. Other kinds keep whatever symbology text was
        // read, and the parsed value itself is not used.
        if (e->kind == ReportElement::Kind::Barcode && !Barcode::fromName(e->symbology, &symbology))
            return fail(where, QStringLiteral("tipo de código de barras desconhecido \"%1\"").arg(e->symbology));
        if (align == QLatin1String("center"))
            e->align = ReportElement::Align::Center;
        else if (align == QLatin1String("right"))
            e->align = ReportElement::Align::Right;
        else if (align != QLatin1String("left"))
            return fail(where, QStringLiteral("alinhamento desconhecido \"%1\"").arg(align));
        if (!color.isEmpty()) {
            e->color = QColor(color);
            if (!e->color.isValid())
                return fail(where, QStringLiteral("cor inválida \"%1\"").arg(color));
        }
        if (!image.isEmpty()) {
            // The result converts to false when decoding failed. AbortOnBase64DecodingErrors makes
            // any invalid character fail instead of being skipped.
            auto decoded = QByteArray::fromBase64Encoding(image.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return fail(where, QStringLiteral("imagem com codificação base64 inválida"));
            e->imageData = *decoded;
        }
        return true;
    }

    // A group's header or footer is read as a band of that kind (`groupKind`);
    // elsewhere those kinds are refused.
    bool band(const QJsonObject &o, const QString &where, ReportBand *b,
              std::optional<ReportBand::Kind> groupKind = std::nullopt)
    {
        QString kind;
        if (!text(o, kKind, where, &kind))
            return false;
        // Inside a group slot a missing kind takes the slot's kind. Elsewhere an empty kind goes
        // to kindFromName as it is.
        if (groupKind && kind.isEmpty())
            kind = ReportBand::kindName(*groupKind);
        if (!ReportBand::kindFromName(kind, &b->kind))
            return fail(where, QStringLiteral("tipo de faixa desconhecido \"%1\"").arg(kind));
        const bool groupBand = b->kind == ReportBand::Kind::GroupHeader || b->kind == ReportBand::Kind::GroupFooter;
        // In a group slot the kind must equal the slot's kind. Outside one, group header and
        // footer kinds are refused. Children are read without groupKind, so group bands can only
        // appear under a group.
        if (groupKind ? b->kind != *groupKind : groupBand)
            return fail(where, QStringLiteral("faixa \"%1\" fora do seu lugar").arg(kind));
        QJsonArray elements, children, groups;
        if (!number(o, kHeight, where, &b->heightMm) || !text(o, kName, where, &b->name)
            || !text(o, kDataView, where, &b->dataView)
            || !array(o, kElements, where, &elements) || !array(o, kChildren, where, &children)
            || !array(o, kGroups, where, &groups))
            return false;
        // Groups belong only on detail bands. This is checked before any group is read.
        if (!groups.isEmpty() && b->kind != ReportBand::Kind::Detail)
            return fail(where, QStringLiteral("só faixas de detalhe têm grupos"));
        for (int i = 0; i < groups.size(); ++i) {
            const QString at = QStringLiteral("%1.groups[%2]").arg(where).arg(i);
            QJsonObject go;
            ReportGroup g;
            if (!objectAt(groups, i, at, &go) || !text(go, kColumn, at, &g.column))
                return false;
            if (g.column.isEmpty())
                return fail(at, QStringLiteral("o grupo precisa de uma coluna"));
            // Each part is read into the band the ReportGroup already holds, and that band's
            // current kind is passed as the kind it must have.
            const std::pair<const QString &, ReportBand *> parts[]{{kHeader, &g.header}, {kFooter, &g.footer}};
            for (const auto &[key, part] : parts) {
                const QJsonValue v = go.value(key);
                // A group without "header" or "footer" keeps that band as ReportGroup built it.
                if (v.isUndefined())
                    continue;
                if (!v.isObject())
                    return fail(at, QStringLiteral("\"%1\" deve ser um objeto").arg(key));
                if (!band(v.toObject(), QStringLiteral("%1.%2").arg(at, key), part, part->kind))
                    return false;
            }
            b->groups.append(g);
        }
        // The height is checked only after the groups, so an error inside a group is reported
        // first.
        if (b->heightMm < 0)
            return fail(where, QStringLiteral("altura negativa"));
        for (int i = 0; i < elements.size(); ++i) {
            const QString at = QStringLiteral("%1.elements[%2]").arg(where).arg(i);
            QJsonObject eo;
            ReportElement e;
            if (!objectAt(elements, i, at, &eo) || !element(eo, at, &e))
                return false;
            b->elements.append(e);
        }
        for (int i = 0; i < children.size(); ++i) {
            const QString at = QStringLiteral("%1.children[%2]").arg(where).arg(i);
            QJsonObject co;
            ReportBand c;
            if (!objectAt(children, i, at, &co) || !band(co, at, &c))
                return false;
            b->children.append(c);
        }
        return true;
    }
};
}

// The format name and version go first. read relies on them to reject foreign or newer documents
// before it looks at any other key.
QByteArray TemplateStorage::write(const ReportTemplate &report)
{
    QJsonObject root;
    root.insert(kFormat, formatName);
    root.insert(kVersion, currentVersion);
    root.insert(kName, report.name);

    const PageSetup &pg = report.page;
    QJsonObject page{{kPaper, pg.paper},
                     {kOrientation, pg.orientation == PageSetup::Orientation::Landscape ? kLandscape : kPortrait},
                     {kMargins, QJsonArray{pg.marginsMm.left(), pg.marginsMm.top(), pg.marginsMm.right(), pg.marginsMm.bottom()}}};
    // Width is written for Custom paper, for roll paper, or when it differs from a default
    // PageSetup. Height is written for Custom or when it differs, so roll paper keeps its default
    // height out of the file.
    if (pg.paper == QLatin1String("Custom") || pg.isRoll() || pg.widthMm != PageSetup().widthMm)
        page.insert(kWidth, pg.widthMm);
    if (pg.paper == QLatin1String("Custom") || pg.heightMm != PageSetup().heightMm)
        page.insert(kHeight, pg.heightMm);
    root.insert(kPage, page);

    // The printer block is always written in full, even at default values. read accepts it as
    // absent too.
    root.insert(kPrinter, QJsonObject{{kName, report.printer.printerName}, {kCopies, report.printer.copies},
                                      {kDuplex, report.printer.duplex}});

    QJsonArray parameters;
    for (const ReportParameter &p : report.parameters)
        parameters.append(QJsonObject{{kName, p.name}, {kType, ReportParameter::typeName(p.type)}, {kValue, parameterValue(p)}});
    root.insert(kParameters, parameters);

    QJsonArray views;
    for (const DataView &v : report.dataViews) {
        // A data view always stores its name and sql. Its master is stored only when set.
        QJsonObject o{{kName, v.name}, {kSql, v.sql}};
        putText(o, kMaster, v.master);
        views.append(o);
    }
    root.insert(kDataViews, views);

    QJsonArray bands;
    for (const ReportBand &b : report.bands)
        bands.append(bandObject(b));
    root.insert(kBands, bands);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool TemplateStorage::read(const QByteArray &bytes, ReportTemplate *report, QString *error)
{
    // error may be null. The failure is still returned as false, only without a message.
    auto failWith = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    // A root that parses but is not an object, for example an array, is treated here like bytes
    // that do not parse.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        // Bytes that do not even open as JSON are either another program's
        // template or damaged beyond telling which.
        if (!bytes.trimmed().startsWith('{'))
            return failWith(QStringLiteral("o modelo gravado não é um modelo de relatório do Bandeli"));
        return failWith(QStringLiteral("o modelo gravado está danificado (%1, posição %2)")
                            .arg(parseError.errorString())
                            .arg(parseError.offset));
    }
    const QJsonObject root = doc.object();
    // A missing or non-string format key reads as an empty string and fails this comparison.
    if (root.value(kFormat).toString() != formatName)
        return failWith(QStringLiteral("o modelo gravado não é um modelo de relatório do Bandeli"));
    const QJsonValue versionValue = root.value(kVersion);
    // toInt gives -1 for a string, a non-integral double or a missing key. Together with the
    // isDouble test this refuses "1", 1.5 and 0, and accepts 1.
    const int version = versionValue.toInt(-1);
    if (!versionValue.isDouble() || version < 1)
        return failWith(QStringLiteral("o modelo gravado não informa uma versão válida do formato"));
    if (version > currentVersion)
        return failWith(QStringLiteral("o modelo gravado usa a versão %1 do formato; este programa lê até a versão %2")
                            .arg(version)
                            .arg(currentVersion));

    Reader r;
    ReportTemplate t;
    // Dropping any parameters the new model starts with means only stored ones remain. It also
    // lets the duplicate check below start from an empty list.
    t.parameters.clear();
    QJsonArray parameters, views, bands;
    // Top-level keys use an empty place, so their messages carry no path prefix. Missing page or
    // printer objects keep the model's defaults.
    bool ok = r.text(root, kName, QString(), &t.name) && r.array(root, kParameters, QString(), &parameters)
        && r.array(root, kDataViews, QString(), &views) && r.array(root, kBands, QString(), &bands);
    if (ok && root.contains(kPage)) {
        ok = root.value(kPage).isObject() ? r.page(root.value(kPage).toObject(), &t.page)
                                          : r.fail(kPage, QStringLiteral("deve ser um objeto"));
    }
    if (ok && root.contains(kPrinter)) {
        ok = root.value(kPrinter).isObject() ? r.printer(root.value(kPrinter).toObject(), &t.printer)
                                             : r.fail(kPrinter, QStringLiteral("deve ser um objeto"));
    }
    for (int i = 0; ok && i < parameters.size(); ++i) {
        const QString at = QStringLiteral("parameters[%1]").arg(i);
        QJsonObject o;
        ReportParameter p;
        ok = r.objectAt(parameters, i, at, &o) && r.parameter(o, at, &p);
        // t.parameter looks only at the parameters appended so far, so the second of two equal
        // names is the one reported.
        if (ok && t.parameter(p.name))
            ok = r.fail(at, QStringLiteral("parâmetro \"%1\" repetido").arg(p.name));
        if (ok)
            t.parameters.append(p);
    }
    for (int i = 0; ok && i < views.size(); ++i) {
        const QString at = QStringLiteral("dataViews[%1]").arg(i);
        QJsonObject o;
        DataView v;
        ok = r.objectAt(views, i, at, &o) && r.text(o, kName, at, &v.name) && r.text(o, kSql, at, &v.sql)
            && r.text(o, kMaster, at, &v.master);
        if (ok && v.name.isEmpty())
            ok = r.fail(at, QStringLiteral("consulta sem nome"));
        // Data-view names must be unique in the same way. The master is not checked against the
        // other views here.
        if (ok && t.dataView(v.name))
            ok = r.fail(at, QStringLiteral("consulta \"%1\" repetida").arg(v.name));
        if (ok)
            t.dataViews.append(v);
    }
    for (int i = 0; ok && i < bands.size(); ++i) {
        const QString at = QStringLiteral("bands[%1]").arg(i);
        QJsonObject o;
        ReportBand b;
        ok = r.objectAt(bands, i, at, &o) && r.band(o, at, &b);
        if (ok)
            t.bands.append(b);
    }
    // The Reader's first error, with its path, is wrapped in the damaged-template message.
    if (!ok)
        return failWith(QStringLiteral("o modelo gravado está danificado (%1)").arg(r.error));
    *report = std::move(t);
    return true;
}
