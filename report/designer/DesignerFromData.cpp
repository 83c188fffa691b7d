/*
 * Builds a list report from one data view. columnsOf() scans a result set for one sample value per
 * column and guesses its print format; build() lays the chosen columns across the page into four
 * new bands. The format decides both the share of width a column gets and whether it is
 * right-aligned. All sizes are millimetres, matching the template's rectMm and heightMm.
 */
#include "DesignerFromData.h"

#include "connection/ResultSet.h"

#include <QDateTime>

namespace {
// Band heights and the gap kept between neighbouring columns, in millimetres.
constexpr double titleHeightMm = 10;
constexpr double rowHeightMm = 5;
constexpr double headerHeightMm = 6;
constexpr double summaryHeightMm = 8;
constexpr double gapMm = 1;

// Case-insensitive substring test, so "ValorTotal" and "TOTAL_ITEM" both match "total".
bool nameHas(const QString &column, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (column.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

bool isNumber(const QString &format)
{
    return format == QLatin1String("money") || format == QLatin1String("quantity") || format == QLatin1String("number")
        || format == QLatin1String("integer");
}

// Share of the width: a text column gets more room than a number or a date.
double weightOf(const QString &format) { return format.isEmpty() ? 3 : (format == QLatin1String("integer") ? 1 : 1.6); }
}

QString DesignerFromData::guessFormat(const QString &column, const QVariant &sample)
{
    const bool money = nameHas(column, {"preco", "preço", "valor", "total", "custo", "desconto", "acrescimo", "saldo"});
    const bool quantity = nameHas(column, {"quantidade", "qtd", "qtde", "peso"});
    // With a sample, its type decides first; the name alone decides only when the type falls to
    // the default case.
    switch (sample.typeId()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::UInt: case QMetaType::ULongLong:
        return quantity ? QStringLiteral("quantity") : QStringLiteral("integer");
    case QMetaType::Double: case QMetaType::Float:
        // A decimal is money only when its name says money and not quantity: "valor" gives money,
        // "peso" or "media" gives quantity.
        return quantity || !money ? QStringLiteral("quantity") : QStringLiteral("money");
    case QMetaType::QDateTime: {
        const QDateTime at = sample.toDateTime();
        // A time of exactly midnight is taken as a plain date, so such a value prints without the
        // hour.
        return at.time() == QTime(0, 0) ? QStringLiteral("date") : QStringLiteral("datetime");
    }
    case QMetaType::QDate:
        return QStringLiteral("date");
    case QMetaType::QString: case QMetaType::QByteArray: case QMetaType::Bool:
        // Texts, bytes and booleans print as they come, whatever the name says.
        return QString();
    default:
        break;
    }
    // No row to tell: the name.
    if (money)
        return QStringLiteral("money");
    if (quantity)
        return QStringLiteral("quantity");
    // Checked last, so a money or quantity word wins over "data".
    if (nameHas(column, {"data"}))
        return QStringLiteral("date");
    return QString();
}

QList<DesignerFromData::Column> DesignerFromData::columnsOf(const ResultSet &rows)
{
    QList<Column> columns;
    for (int c = 0; c < rows.columns().size(); ++c) {
        QVariant sample;
        // The first row with a valid, non-null value in column c decides; shorter rows are
        // skipped, and when none is found the sample stays invalid and the name decides.
        for (const QVariantList &row : rows.rows())
            if (c < row.size() && row.at(c).isValid() && !row.at(c).isNull()) {
                sample = row.at(c);
                break;
            }
        const QString &name = rows.columns().at(c);
        columns.append({name, guessFormat(name, sample), true});
    }
    return columns;
}

void DesignerFromData::build(ReportTemplate *report, const QString &view, const QList<Column> &columns)
{
    const double width = report->page.contentSizeMm().width();
    QList<Column> chosen;
    // Sum of the chosen columns' weights; with none chosen it stays 0, but then the loop below
    // never divides by it.
    double weights = 0;
    for (const Column &column : columns)
        if (column.chosen) {
            chosen.append(column);
            weights += weightOf(column.format);
        }

    ReportBand title;
    title.kind = ReportBand::Kind::Title;
    title.heightMm = titleHeightMm;
    ReportElement heading;
    heading.kind = ReportElement::Kind::Label;
    heading.rectMm = QRectF(0, 1, width, 7);
    heading.text = report->name;
    heading.font.pointSize = 12;
    heading.font.weight = 700;
    title.elements.append(heading);

    ReportBand header;
    header.kind = ReportBand::Kind::PageHeader;
    header.heightMm = headerHeightMm;
    ReportBand detail;
    detail.kind = ReportBand::Kind::Detail;
    detail.dataView = view;
    detail.heightMm = rowHeightMm;
    double x = 0;
    for (int i = 0; i < chosen.size(); ++i) {
        const Column &column = chosen.at(i);
        // The last column takes what rounding left, so the row ends at the margin.
        const double columnWidth = i + 1 == chosen.size() ? width - x : width * weightOf(column.format) / weights;
        // The gap leaves white space before the next column; at least 1 mm so a very narrow column
        // still gets a box.
        const double inner = qMax(1.0, columnWidth - gapMm);
        const auto align = isNumber(column.format) ? ReportElement::Align::Right : ReportElement::Align::Left;
        ReportElement caption;
        caption.kind = ReportElement::Kind::Label;
        caption.rectMm = QRectF(x, 1, inner, 4);
        caption.text = column.name;
        caption.font.weight = 700;
        caption.align = align;
        caption.borders = ReportElement::Side::Bottom;
        header.elements.append(caption);
        ReportElement field;
        field.kind = ReportElement::Kind::Field;
        // The field sits 0.5 mm into the 5 mm row and its caption 1 mm into the 6 mm header, both
        // 4 mm tall.
        field.rectMm = QRectF(x, 0.5, inner, 4);
        field.dataView = view;
        field.column = column.name;
        field.format = column.format;
        field.align = align;
        detail.elements.append(field);
        x += columnWidth;
    }

    // The expression language has no sums: the summary closes the list
    // with a rule and when it was printed.
    ReportBand summary;
    summary.kind = ReportBand::Kind::Summary;
    summary.heightMm = summaryHeightMm;
    ReportElement rule;
    rule.kind = ReportElement::Kind::Line;
    rule.rectMm = QRectF(0, 1, width, 0);
    ReportElement printed;
    printed.kind = ReportElement::Kind::Expression;
    printed.rectMm = QRectF(0, 2.5, width, 4);
    printed.expression = QStringLiteral("'Emitido em ' & Format(Now(), 'datetime')");
    printed.align = ReportElement::Align::Right;
    summary.elements = {rule, printed};

    // All bands are replaced at once; any previous layout is dropped.
    report->bands = {title, header, detail, summary};
}
