#include "TSecuritySenhaMerkan.h"

#include "util/AppError.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <queue>
#include <vector>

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
    throw AppError(QStringLiteral("'%1' is not a valid integer value").arg(text));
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

namespace {

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The numeric references of a text replaced as the ERP replaces them: the
// references are found once; then, in their order, each replaces the first
// occurrence of its text in the text as it stands at that moment, which may
// be one that earlier replacements put together ("&#38;#65;" after "&" was
// decoded) rather than the reference itself.
//
// Searching the whole text again for every reference is quadratic, so the
// text is kept as a linked list of characters, each with a key that orders
// it (a character that replaces a reference takes the key of the
// reference's first character), and every occurrence of a reference's text
// is kept in a queue per text, first occurrence on top. References never
// overlap (each starts at its only "&" and ends at its first ";"), so an
// occurrence disappears only when it is replaced itself, and the only new
// occurrences are those through a character just put in: found by looking
// at most the longest reference's length either side of it.
class ReferenceReplacer {
public:
    explicit ReferenceReplacer(const QString &text)
    {
        const qsizetype n = text.size();
        m_char.reserve(n);
        m_key.reserve(n);
        m_next.reserve(n);
        m_prev.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            append(text.at(i).unicode(), i);
    }

    // `texts` are the references in the order they are replaced, `at` where
    // each was found in the text; `decoded` what each becomes.
    QString replace(const QStringList &texts, const QList<qsizetype> &at, const QList<QChar> &decoded)
    {
        for (const QString &text : texts) {
            if (!m_textId.contains(text)) {
                m_textId.insert(text, int(m_queues.size()));
                m_queues.emplace_back();
            }
            m_longest = std::max(m_longest, text.size());
        }
        for (qsizetype k = 0; k < texts.size(); ++k)
            m_queues[size_t(m_textId.value(texts[k]))].push({at[k], at[k]});

        for (qsizetype k = 0; k < texts.size(); ++k) {
            Queue &queue = m_queues[size_t(m_textId.value(texts[k]))];
            if (queue.empty()) // cannot happen: the reference itself is still there
                continue;
            const qsizetype first = queue.top().second;
            queue.pop();
            noticeNewOccurrence(replaceAt(first, texts[k].size(), decoded[k]));
        }

        QString result;
        result.reserve(qsizetype(m_char.size()));
        for (qsizetype i = m_head; i >= 0; i = m_next[size_t(i)])
            result += QChar(m_char[size_t(i)]);
        return result;
    }

private:
    using Entry = std::pair<qsizetype, qsizetype>; // key, character
    using Queue = std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>;

    qsizetype append(char16_t c, qsizetype key)
    {
        const qsizetype i = qsizetype(m_char.size());
        m_char.push_back(c);
        m_key.push_back(key);
        m_next.push_back(-1);
        m_prev.push_back(m_tail);
        if (m_tail >= 0)
            m_next[size_t(m_tail)] = i;
        else
            m_head = i;
        m_tail = i;
        return i;
    }

    // Replaces `length` characters from `first` by `c`; returns the new one.
    qsizetype replaceAt(qsizetype first, qsizetype length, QChar c)
    {
        qsizetype last = first;
        for (qsizetype k = 1; k < length; ++k)
            last = m_next[size_t(last)];
        const qsizetype before = m_prev[size_t(first)], after = m_next[size_t(last)];
        const qsizetype i = qsizetype(m_char.size());
        m_char.push_back(c.unicode());
        m_key.push_back(m_key[size_t(first)]);
        m_prev.push_back(before);
        m_next.push_back(after);
        if (before >= 0)
            m_next[size_t(before)] = i;
        else
            m_head = i;
        if (after >= 0)
            m_prev[size_t(after)] = i;
        else
            m_tail = i;
        return i;
    }

    // An occurrence through character `c` is "&#", an optional "x", hex
    // digits and ";", so its "&" is at most the longest reference's length
    // back, past nothing but hex digits, "x" and "#".
    void noticeNewOccurrence(qsizetype c)
    {
        qsizetype start = c;
        for (qsizetype steps = 0; m_char[size_t(start)] != u'&'; ++steps) {
            const char16_t ch = m_char[size_t(start)];
            if (steps >= m_longest || !(isHexDigit(ch) || ch == u'x' || ch == u'#' || ch == u';')
                || (ch == u';' && start != c) || m_prev[size_t(start)] < 0)
                return;
            start = m_prev[size_t(start)];
        }
        // Read the occurrence forward from its "&".
        QString text(QChar(u'&'));
        qsizetype i = m_next[size_t(start)];
        bool seenC = start == c;
        auto take = [&](auto accept) {
            if (i < 0 || text.size() >= m_longest || !accept(m_char[size_t(i)]))
                return false;
            text += QChar(m_char[size_t(i)]);
            seenC = seenC || i == c;
            i = m_next[size_t(i)];
            return true;
        };
        if (!take([](char16_t ch) { return ch == u'#'; }))
            return;
        take([](char16_t ch) { return ch == u'x'; });
        if (!take(isHexDigit))
            return;
        while (take(isHexDigit)) {
        }
        if (!take([](char16_t ch) { return ch == u';'; }) || !seenC)
            return;
        const auto id = m_textId.constFind(text);
        if (id != m_textId.constEnd())
            m_queues[size_t(*id)].push({m_key[size_t(start)], start});
    }

    std::vector<char16_t> m_char;
    std::vector<qsizetype> m_key, m_next, m_prev;
    qsizetype m_head = -1, m_tail = -1;
    QHash<QString, int> m_textId;
    std::vector<Queue> m_queues;
    qsizetype m_longest = 0;
};

} // namespace

QString TSecuritySenhaMerkan::HTMLDecode(const QString &S)
{
    QString result = S;
    for (const NamedReference &named : NamedReferences)
        result.replace(QString::fromUtf16(named.reference), QString(QChar(named.character)));

    QStringList texts;
    QList<qsizetype> at;
    QList<QChar> decoded;
    auto it = numericReference().globalMatch(result);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Decoded in order, so the first bad number is the one reported.
        decoded << DecodeEntity(match).at(0);
        texts << match.captured(0);
        at << match.capturedStart(0);
    }
    if (texts.isEmpty())
        return result;
    return ReferenceReplacer(result).replace(texts, at, decoded);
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
