/*
 * Turns a QVariant into display text in Brazilian conventions, chosen by a format string. The
 * format can be a named format (money, number or number:n, integer, quantity, date, datetime,
 * time), a number pattern such as "#.##0,00", or a date pattern such as "dd/MM/yyyy". Numbers go
 * through Decimal, which keeps sign and digits as text, so rounding and thousands grouping work on
 * decimal digits rather than binary doubles. apply tries named formats first, then patterns, then
 * a fallback by value type. isKnown accepts the formats apply handles specially.
 */
#include "ValueFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
const QLocale &brazil()
{
    // Built once, on first use. It is used only to parse text that is neither plain decimal nor
    // C-locale numeric, such as "1.234,56".
    static const QLocale locale = [] {
        QLocale l(QLocale::Portuguese, QLocale::Brazil);
        l.setNumberOptions(QLocale::DefaultNumberOptions);
        return l;
    }();
    return locale;
}

bool decimalsOf(const QString &format, int *decimals)
{
    // "number" means two decimals and "number:3" means three. "number:7", "number:-1" or
    // "number:x" return false, so apply tries the remaining formats instead.
    if (format == QLatin1String("number")) {
        *decimals = 2;
        return true;
    }
    if (!format.startsWith(QLatin1String("number:")))
        return false;
    bool ok = false;
    const int n = format.mid(7).toInt(&ok);
    if (!ok || n < 0 || n > 6)
        return false;
    *decimals = n;
    return true;
}

// A number as the decimal it stands for: its sign and digits, kept as text
// so that no size a database sum can reach loses a digit.
struct Decimal {
    bool negative = false;
    QString whole;    // at least one digit, no leading zeros
    QString fraction; // digits after the decimal mark

    bool isZero() const
    {
        // True for any zero however many decimals it has, as in "0" or "0,000". rounded uses this
        // to drop a minus sign.
        return whole == QLatin1String("0") && std::all_of(fraction.cbegin(), fraction.cend(), [](QChar c) { return c == u'0'; });
    }
};

// Reads "[-+]digits[.|,digits]": how databases and templates write numbers.
bool plainDecimal(QStringView text, Decimal *out)
{
    Decimal d;
    // A sign is optional. A lone "-" leaves nothing to read and fails below.
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        d.negative = text.front() == u'-';
        text = text.mid(1);
    }
    qsizetype mark = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Only the first '.' or ',' is the decimal mark. A second mark fails the digit test, so
        // "1.234,56" is refused here and parsed as a double by the caller.
        if ((c == u'.' || c == u',') && mark < 0)
            mark = i;
        else if (c < u'0' || c > u'9')
            return false;
    }
    d.whole = (mark < 0 ? text : text.left(mark)).toString();
    d.fraction = mark < 0 ? QString() : text.mid(mark + 1).toString();
    // For example, "-0012,50" gives negative, whole "12" and fraction "50". ",5" gives whole "0"
    // and fraction "5". Empty text and a lone mark fail.
    if (d.whole.isEmpty() && d.fraction.isEmpty())
        return false;
    while (d.whole.size() > 1 && d.whole.front() == u'0')
        d.whole.remove(0, 1);
    if (d.whole.isEmpty())
        d.whole = QStringLiteral("0");
    *out = d;
    return true;
}

// A binary double stands for the shortest decimal that reads back as it:
// 2.675 is held as 2.67499999... yet was written, and is printed, as 2,675.
bool decimalOfDouble(double number, Decimal *out)
{
    // NaN and infinities have no decimal form, so callers fall back to the value's own text.
    if (!std::isfinite(number))
        return false;
    // The 'f' form never uses an exponent, which plainDecimal would refuse. FloatingPointShortest
    // gives the fewest digits that read back as the same double.
    return plainDecimal(QString::number(number, 'f', QLocale::FloatingPointShortest), out);
}

bool asDecimal(const QVariant &value, Decimal *out)
{
    switch (value.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong:
        return plainDecimal(QString::number(value.toLongLong()), out);
    case QMetaType::UInt: case QMetaType::ULongLong:
        return plainDecimal(QString::number(value.toULongLong()), out);
    case QMetaType::Double: case QMetaType::Float:
        return decimalOfDouble(value.toDouble(), out);
    case QMetaType::QString: {
        // Texts from the database may carry either decimal mark; exact
        // decimals (large sums) arrive as text and are read digit by digit.
        const QString text = value.toString().trimmed();
        if (plainDecimal(text, out))
            return true;
        // Text that is not plain decimal is tried as a C-locale double, which accepts forms like
        // "1e3", then with the Brazilian locale, which accepts grouped forms like "1.234,56".
        bool ok = false;
        double number = text.toDouble(&ok);
        if (!ok)
            number = brazil().toDouble(text, &ok);
        return ok && decimalOfDouble(number, out);
    }
    // Booleans, dates and other types are not numbers. Numeric formats then show the value's own
    // text.
    default:
        return false;
    }
}

// Rounds half away from zero to `decimals` places, on the digits.
Decimal rounded(Decimal d, int decimals)
{
    // Only the first dropped digit decides the rounding. Shorter fractions are padded with zeros,
    // so 2.5 to three places becomes "2,500".
    const bool up = d.fraction.size() > decimals && d.fraction.at(decimals) >= u'5';
    d.fraction = d.fraction.left(decimals).leftJustified(decimals, u'0');
    if (up) {
        // The carry runs over whole and fraction together. Tracing "9,996" to two places: digits
        // "999" all turn to "000", a leading 1 gives "1000", which splits into whole "10" and
        // fraction "00".
        QString digits = d.whole + d.fraction;
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == u'9'; --i)
            digits[i] = u'0';
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
        d.whole = digits.left(digits.size() - decimals);
        d.fraction = digits.right(decimals);
    }
    // A value that rounds to zero loses its sign, so -0,004 at two places shows "0,00", not
    // "-0,00".
    if (d.isZero())
        d.negative = false;
    return d;
}

// "1.234.567,89": the Brazilian thousands dot and decimal comma, without the sign.
QString brazilianDigits(const Decimal &d)
{
    QString text;
    text.reserve(d.whole.size() + d.whole.size() / 3 + d.fraction.size() + 1);
    for (qsizetype i = 0; i < d.whole.size(); ++i) {
        // A dot comes before every group of three digits counted from the right, so "1234567"
        // becomes "1.234.567".
        if (i > 0 && (d.whole.size() - i) % 3 == 0)
            text += u'.';
        text += d.whole.at(i);
    }
    if (!d.fraction.isEmpty())
        text += u',' + d.fraction;
    return text;
}

QString brazilianNumber(const Decimal &d) { return (d.negative ? QStringLiteral("-") : QString()) + brazilianDigits(d); }

// The fallback for doubles with no format: a dot becomes a comma and there is no thousands
// grouping. For example, 42.0 gives "42" and 2.5 gives "2,5".
QString plainNumber(double number)
{
    // The range is checked first: converting a double beyond 64 bits to an
    // integer is undefined.
    if (std::abs(number) < 1e15 && number == std::trunc(number))
        return QString::number(qint64(number));
    // Six decimals at most, with trailing zeros trimmed and then the point itself if nothing is
    // left after it.
    QString text = QString::number(number, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}
}

namespace {
// The digits of a number pattern: from the first to the last of "#0.,".
struct NumberPattern {
    QString prefix, suffix;
    int minimumWhole = 0;   // "0"s before the comma
    int minimumDecimals = 0; // "0"s after the comma
    int maximumDecimals = 0; // "0"s and "#"s after the comma
    bool grouped = false;
};

// For example, "R$ #.##0,00" gives prefix "R$ ", core "#.##0,00", grouping on, one minimum whole
// digit and exactly two decimals. "0,0#" keeps between one and two decimals.
bool numberPattern(const QString &format, NumberPattern *out)
{
    const auto isDigitMark = [](QChar c) { return c == u'#' || c == u'0' || c == u'.' || c == u','; };
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < format.size(); ++i)
        if (isDigitMark(format.at(i))) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return false;
    const QString core = format.mid(first, last - first + 1);
    // Any other character inside the core, as in "#x#", rejects the pattern.
    if (!std::all_of(core.cbegin(), core.cend(), isDigitMark))
        return false; // something else between the digits
    if (!core.contains(u'#') && !core.contains(u'0'))
        return false;
    // The comma is the decimal mark here, so only one is allowed.
    if (core.count(u',') > 1)
        return false;
    NumberPattern p;
    p.prefix = format.left(first);
    p.suffix = format.mid(last + 1);
    // Marks in the text around the digits would read as digits.
    for (const QString &around : {p.prefix, p.suffix})
        if (std::any_of(around.cbegin(), around.cend(), isDigitMark))
            return false;
    const qsizetype comma = core.indexOf(u',');
    const QString whole = comma < 0 ? core : core.left(comma);
    const QString decimals = comma < 0 ? QString() : core.mid(comma + 1);
    if (decimals.contains(u'.'))
        return false;
    // Any dot before the comma turns on groups of three. Where the dots sit in the pattern does
    // not matter.
    p.grouped = whole.contains(u'.');
    p.minimumWhole = int(whole.count(u'0'));
    p.minimumDecimals = int(decimals.count(u'0'));
    p.maximumDecimals = int(decimals.size());
    if (p.maximumDecimals > 9)
        return false;
    *out = p;
    return true;
}

constexpr const char *dateLetters = "dMyHhms";

bool datePattern(const QString &format)
{
    bool any = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        // The != '\0' test is needed because strchr also matches the string's terminator when
        // given zero.
        if (c.unicode() < 128 && std::strchr(dateLetters, char(c.unicode())) && c != u'\0') {
            const int max = c == u'y' ? 4 : 2;
            // Year runs must be exactly 2 or 4 long, and other fields 1 or 2. So "yyy" and "MMM"
            // fail, and "dd/MM/yyyy" passes.
            if (run > max || (c == u'y' && run != 2 && run != 4))
                return false;
            any = true;
        } else if (c.isLetter()) {
            return false; // a letter that is no field would be taken for one by a later Qt
        } else if (c == u'#' || c == u'0') {
            return false;
        }
        i += run;
    }
    return any;
}

QString patterned(const Decimal &value, const NumberPattern &p)
{
    // Tracing 1234.5 with "#.##0,00": rounding gives "1234" and "50". The zeros stay because two
    // decimals are the minimum, grouping gives "1.234", and the result is "1.234,50".
    Decimal d = rounded(value, p.maximumDecimals);
    while (d.fraction.size() > p.minimumDecimals && d.fraction.endsWith(u'0'))
        d.fraction.chop(1);
    // With no required whole digit, a zero whole part is dropped. 0.5 with "#,##" shows ",5".
    if (d.whole == QLatin1String("0") && p.minimumWhole == 0 && !d.fraction.isEmpty())
        d.whole.clear();
    while (d.whole.size() < p.minimumWhole)
        d.whole.prepend(u'0');
    QString digits;
    for (qsizetype i = 0; i < d.whole.size(); ++i) {
        if (p.grouped && i > 0 && (d.whole.size() - i) % 3 == 0)
            digits += u'.';
        digits += d.whole.at(i);
    }
    // A value that rounds to nothing still shows "0". For example, 0 with "#" gives "0" rather
    // than empty text.
    if (digits.isEmpty() && d.fraction.isEmpty())
        digits = QStringLiteral("0");
    if (!d.fraction.isEmpty())
        digits += u',' + d.fraction;
    // The sign goes before the prefix, so -1 with "R$ 0,00" gives "-R$ 1,00".
    return (d.negative ? QStringLiteral("-") : QString()) + p.prefix + digits + p.suffix;
}
}

bool ValueFormat::isNumberPattern(const QString &format)
{
    NumberPattern p;
    return numberPattern(format, &p);
}

bool ValueFormat::isDatePattern(const QString &format) { return datePattern(format); }

bool ValueFormat::isKnown(const QString &format)
{
    // The empty format counts as known. apply sends it to the fallback by type.
    static const QStringList names{QString(), QStringLiteral("integer"), QStringLiteral("quantity"),
                                   QStringLiteral("money"), QStringLiteral("date"), QStringLiteral("datetime"),
                                   QStringLiteral("time")};
    int decimals;
    return names.contains(format) || decimalsOf(format, &decimals) || isNumberPattern(format) || isDatePattern(format);
}

QString ValueFormat::apply(const QVariant &value, const QString &format)
{
    // Invalid or null values always show as empty text, whatever the format.
    if (!value.isValid() || value.isNull())
        return {};
    int decimals = 0;
    Decimal number;
    if (format == QLatin1String("money")) {
        if (!asDecimal(value, &number))
            return value.toString();
        const Decimal cents = rounded(number, 2);
        // Money always has two decimals and the "R$ " mark, with the minus before the mark.
        return (cents.negative ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + brazilianDigits(cents);
    }
    if (decimalsOf(format, &decimals)) {
        if (!asDecimal(value, &number))
            return value.toString();
        return brazilianNumber(rounded(number, decimals));
    }
    if (format == QLatin1String("integer")) {
        if (!asDecimal(value, &number))
            return value.toString();
        return brazilianNumber(rounded(number, 0));
    }
    if (format == QLatin1String("quantity")) {
        if (!asDecimal(value, &number))
            return value.toString();
        // Quantities round to three places and then drop trailing zeros: 2.500 shows "2,5" and 3
        // shows "3".
        Decimal quantity = rounded(number, 3);
        while (quantity.fraction.endsWith(u'0'))
            quantity.fraction.chop(1);
        return brazilianNumber(quantity);
    }
    if (format == QLatin1String("date") || format == QLatin1String("datetime") || format == QLatin1String("time")) {
        QDateTime at;
        // Dates start at midnight. Strings must be ISO dates, and anything that does not convert
        // shows its own text.
        if (value.typeId() == QMetaType::QDate)
            at = value.toDate().startOfDay();
        else if (value.typeId() == QMetaType::QDateTime)
            at = value.toDateTime();
        else if (value.typeId() == QMetaType::QString)
            at = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
        if (!at.isValid())
            return value.toString();
        if (format == QLatin1String("date"))
            return at.toString(QStringLiteral("dd/MM/yyyy"));
        if (format == QLatin1String("time"))
            return at.toString(QStringLiteral("hh:mm"));
        return at.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    NumberPattern pattern;
    // An unknown or empty format skips both pattern branches and goes to the fallback by type.
    if (!ValueFormat::isKnown(format) || format.isEmpty()) {
        // Not a pattern either: as it comes (a template is checked when it loads).
    } else if (numberPattern(format, &pattern) && !(value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)) {
        if (asDecimal(value, &number))
            return patterned(number, pattern);
        return value.toString();
    } else if (datePattern(format)) {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().startOfDay().toString(format);
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(format);
        // A string is formatted only if it parses as an ISO date. Otherwise it reaches the
        // fallback below.
        if (value.typeId() == QMetaType::QString) {
            const QDateTime at = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
            if (at.isValid())
                return at.toString(format);
        }
    }
    // The fallback by type, used for the empty format, unknown formats and values the patterns
    // could not take.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case QMetaType::Double: case QMetaType::Float:
        return plainNumber(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return value.toString();
    }
}
