#include "TSecuritySenhaMerkan.h"

#include "util/AppError.h"

#include <QRegularExpression>

namespace {

struct NamedReference {
    const char16_t *reference;
    char16_t character;
};

// Replaced in this order; each row works on the result of the rows before.
constexpr NamedReference NamedReferences[] = {
    {u"&quot;", u'"'},    {u"&amp;", u'&'},     {u"&apos;", u'\''},   {u"&lt;", u'<'},
    {u"&gt;", u'>'},      {u"&nbsp;", u' '},    {u"&cent;", u'\u00A2'}, {u"&pound;", u'\u00A3'},
    {u"&yen;", u'\u00A5'}, {u"&euro;", u'\u20AC'}, {u"&copy;", u'\u00A9'}, {u"&reg;", u'\u00AE'},
    {u"&deg;", u'\u00B0'}, {u"&plusmn;", u'\u00B1'}, {u"&sect;", u'\u00A7'}, {u"&para;", u'\u00B6'},
    {u"&times;", u'\u00D7'}, {u"&divide;", u'\u00F7'},
};

const QRegularExpression &numericReference()
{
    static const QRegularExpression expression(QStringLiteral("&#(x?[0-9A-Fa-f]+);"));
    return expression;
}

[[noreturn]] void invalidInteger(const QString &text)
{
    throw AppError(QStringLiteral("\"%1\" não é um número inteiro válido.").arg(text));
}

// The integer conversion the ERP's references were written for: decimal up
// to 2147483647, hexadecimal of up to eight significant digits (wrapping
// to negative from 80000000 up).
qint64 toInteger(const QString &digits, bool hexadecimal, const QString &asWritten)
{
    QString significant = digits;
    while (significant.size() > 1 && significant.startsWith(QLatin1Char('0')))
        significant.remove(0, 1);
    bool ok = false;
    if (hexadecimal) {
        if (significant.size() > 8)
            invalidInteger(asWritten);
        const quint32 value = significant.toUInt(&ok, 16);
        if (!ok)
            invalidInteger(asWritten);
        return static_cast<qint32>(value);
    }
    if (significant.size() > 10)
        invalidInteger(asWritten);
    const qint64 value = significant.toLongLong(&ok, 10);
    if (!ok || value > 2147483647LL)
        invalidInteger(asWritten);
    return value;
}

} // namespace

QString TSecuritySenhaMerkan::DecodeEntity(const QRegularExpressionMatch &Match)
{
    const QString group = Match.captured(1);
    const bool hexadecimal = group.startsWith(QLatin1Char('x'));
    const qint64 number = hexadecimal ? toInteger(group.mid(1), true, QLatin1Char('$') + group.mid(1))
                                      : toInteger(group, false, group);
    return QString(QChar(static_cast<char16_t>(number & 0xFFFF)));
}

QString TSecuritySenhaMerkan::HTMLDecode(const QString &S)
{
    QString result = S;
    for (const NamedReference &named : NamedReferences)
        result.replace(QString::fromUtf16(named.reference), QString(QChar(named.character)));

    // The matches are found once; each then replaces the first occurrence
    // of its text in the text as it stands at that moment.
    QList<QRegularExpressionMatch> matches;
    auto it = numericReference().globalMatch(result);
    while (it.hasNext())
        matches << it.next();
    for (const QRegularExpressionMatch &match : matches) {
        const QString decoded = DecodeEntity(match);
        const qsizetype at = result.indexOf(match.captured(0));
        if (at >= 0)
            result.replace(at, match.capturedLength(0), decoded);
    }
    return result;
}

QString TSecuritySenhaMerkan::HTMLEncode(const QString &S)
{
    // Without an ampersand HTMLDecode changes nothing. With one, every
    // character is written as a decimal reference padded wider than the
    // whole text: no text the decoding has already produced can then
    // spell a reference still waiting to be replaced.
    if (!S.contains(QLatin1Char('&')))
        return S;
    const int width = int(S.size()) + 6;
    QString result;
    result.reserve(S.size() * (width + 3));
    for (const QChar c : S)
        result += QStringLiteral("&#%1;").arg(int(c.unicode()), width, 10, QLatin1Char('0'));
    return result;
}

QString TSecuritySenhaMerkan::Decriptar(const QString &S)
{
    QString decoded = HTMLDecode(S);
    if (!decoded.isEmpty())
        decoded.remove(0, 1);
    for (QChar &c : decoded)
        c = QChar(static_cast<char16_t>((c.unicode() - CipherOffset) & 0xFFFF));
    return decoded;
}

QString TSecuritySenhaMerkan::Encriptar(const QString &S)
{
    QString shifted = S;
    for (QChar &c : shifted)
        c = QChar(static_cast<char16_t>((c.unicode() + CipherOffset) & 0xFFFF));
    return QString(Marker) + HTMLEncode(shifted);
}
