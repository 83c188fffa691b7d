/*
 * Implements FORMAT for the embedded engine on decimal text, not on doubles. decimalText gives a
 * double as plain digits. format reads the pattern into digit counts and splits the value into
 * sign, integer digits and decimal digits. It then rounds by incrementing the digit text, pads and
 * trims to the pattern, groups, and adds the pattern's prefix and suffix.
 */
#include "SqliteNumberFormat.h"

#include <QLocale>

namespace {
bool isPlaceholder(QChar c) { return c == u'#' || c == u'0'; }

// Adds one unit to the last digit of `digits`, carrying leftwards; may
// grow the text by one digit.
void increment(QString &digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == u'9') {
            digits[i] = u'0';
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
    }
    // Reached only when every digit was 9: "999" becomes "000" and then "1000".
    digits.prepend(u'1');
}
}

namespace SqliteNumberFormat {

QString decimalText(double value)
{
    // 'f' with FloatingPointShortest gives fixed notation without an exponent, so even 1e20 comes
    // out as plain digits that format can read.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

std::optional<QString> format(QStringView number, QStringView pattern, QStringView culture)
{
    QChar groupSeparator;
    QChar decimalSeparator;
    if (culture.compare(u"pt-BR", Qt::CaseInsensitive) == 0) {
        groupSeparator = u'.';
        decimalSeparator = u',';
    } else if (culture.compare(u"en-US", Qt::CaseInsensitive) == 0) {
        groupSeparator = u',';
        decimalSeparator = u'.';
    } else {
        // Any other culture, an empty one included, gives no value rather than guessed separators.
        return std::nullopt;
    }

    // The pattern: prefix, integer placeholders, decimal placeholders, suffix.
    qsizetype first = -1;
    qsizetype last = -1;
    // first and last bound the run of placeholders and separators; the text outside it is literal,
    // e.g. "Total: #0.0 kg" keeps "Total: " and " kg".
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (isPlaceholder(pattern.at(i)) || pattern.at(i) == u'.' || pattern.at(i) == u',') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return std::nullopt;
    const QStringView body = pattern.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QStringView integerPattern = point < 0 ? body : body.left(point);
    const QStringView decimalPattern = point < 0 ? QStringView() : body.mid(point + 1);
    if (decimalPattern.contains(u'.') || decimalPattern.contains(u','))
        return std::nullopt;
    // A ',' that ends the integer part does not group: "#,##0" groups, "#0," does not.
    const bool grouping = integerPattern.contains(u',') && !integerPattern.endsWith(u',');
    const qsizetype firstZero = integerPattern.indexOf(u'0');
    int minInteger = 0;
    if (firstZero >= 0) {
        for (QChar c : integerPattern.mid(firstZero))
            minInteger += isPlaceholder(c) ? 1 : 0;
    }
    const int maxDecimals = int(decimalPattern.size());
    // Decimals up to the last '0' are always shown: "0.0#" gives minDecimals 1 and maxDecimals 2.
    const int minDecimals = int(decimalPattern.lastIndexOf(u'0') + 1);

    // The value: sign, integer digits, decimal digits.
    QStringView n = number.trimmed();
    bool negative = false;
    if (n.startsWith(u'-') || n.startsWith(u'+')) {
        negative = n.startsWith(u'-');
        n = n.mid(1);
    }
    const qsizetype dot = n.indexOf(u'.');
    QString integerDigits = (dot < 0 ? n : n.left(dot)).toString();
    QString decimalDigits = dot < 0 ? QString() : n.mid(dot + 1).toString();
    if (integerDigits.isEmpty() && decimalDigits.isEmpty())
        return std::nullopt;
    for (QChar c : integerDigits + decimalDigits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }

    if (decimalDigits.size() > maxDecimals) {
        // Worked example: "1234.565" with "#,##0.00" keeps "56". The dropped '5' rounds it up to
        // "57", giving "1,234.57" in en-US.
        const bool roundUp = decimalDigits.at(maxDecimals) >= u'5';
        decimalDigits.truncate(maxDecimals);
        if (roundUp) {
            QString all = integerDigits + decimalDigits;
            const qsizetype before = all.size();
            increment(all);
            // The carry may add a leading digit, and that digit belongs to the integer part.
            // Rounding "9.99" to one decimal makes all "99" into "100", so the integer becomes
            // "10" and the decimals "0".
            const qsizetype integerSize = integerDigits.size() + (all.size() - before);
            integerDigits = all.left(integerSize);
            decimalDigits = all.mid(integerSize);
        }
    }
    while (decimalDigits.size() > minDecimals && decimalDigits.endsWith(u'0'))
        decimalDigits.chop(1);
    while (decimalDigits.size() < minDecimals)
        decimalDigits.append(u'0');
    // Leading zeros go first, so a zero integer part shows no digit unless minInteger asks for one
    // ("#.00" gives ".50").
    while (integerDigits.startsWith(u'0'))
        integerDigits.remove(0, 1);
    while (integerDigits.size() < minInteger)
        integerDigits.prepend(u'0');

    QString grouped;
    for (qsizetype i = 0; i < integerDigits.size(); ++i) {
        // A separator goes before each digit that has a multiple of three digits after it:
        // "1234567" gives "1,234,567".
        if (grouping && i > 0 && (integerDigits.size() - i) % 3 == 0)
            grouped += groupSeparator;
        grouped += integerDigits.at(i);
    }
    bool zero = true;
    for (QChar c : integerDigits + decimalDigits)
        zero = zero && c == u'0';
    // A value that rounds to zero loses its sign.
    QString result = negative && !zero ? QStringLiteral("-") : QString();
    result += pattern.left(first);
    result += grouped;
    if (!decimalDigits.isEmpty())
        result += decimalSeparator + decimalDigits;
    result += pattern.mid(last + 1);
    return result;
}

}
