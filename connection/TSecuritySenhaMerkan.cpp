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
    throw AppError(QStringLiteral("\"%1\" não é um número inteiro válido.").arg(text));
}

// The integer conversion the ERP's references were written for: decimal up
// to 2147483647, hexadecimal of up to eight significant digits (wrapping
// to negative from 80000000 up).
qint64 toInteger(const QString &digits, bool hexadecimal, const QString &asWritten)
{
    qsizetype zeros = 0;
    while (zeros + 1 < digits.size() && digits.at(zeros) == QLatin1Char('0'))
        ++zeros;
    const QString significant = digits.mid(zeros);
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

// What lies between the "&" and the ";" of a reference.
bool isInner(char16_t c) { return isHexDigit(c) || c == u'#' || c == u'x'; }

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
// is kept in a queue per text, first occurrence on top.
//
// An occurrence is "&", a run of hex digits, "#" and "x" in the shape
// "#", optional "x", digits, and then ";". References never overlap, so an
// occurrence disappears only when it is replaced itself, taking its whole
// run with it; and a new occurrence must hold the character just put in.
// Runs are kept as disjoint sets (each knows its ends, its size and how
// many "#" and "x" it holds), so whether a new character completes an
// occurrence is known without reading the run; a run is read only once it
// lies between an "&" and a ";", after which it cannot grow.
class ReferenceReplacer {
public:
    explicit ReferenceReplacer(const QString &text)
    {
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i)
            append(text.at(i).unicode(), i);
        for (qsizetype i = 0; i + 1 < n; ++i)
            if (isInner(m_char[size_t(i)]) && isInner(m_char[size_t(i + 1)]))
                unite(i, i + 1);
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

    struct Run {
        qsizetype parent;
        qsizetype left, right; // ends, valid at the root
        qsizetype size = 1;
        qsizetype hashes = 0, xs = 0;
    };

    qsizetype append(char16_t c, qsizetype key)
    {
        const qsizetype i = qsizetype(m_char.size());
        m_char.push_back(c);
        m_key.push_back(key);
        m_next.push_back(-1);
        m_prev.push_back(m_tail);
        m_run.push_back({i, i, i, 1, c == u'#' ? 1 : 0, c == u'x' ? 1 : 0});
        if (m_tail >= 0)
            m_next[size_t(m_tail)] = i;
        else
            m_head = i;
        m_tail = i;
        return i;
    }

    qsizetype find(qsizetype i)
    {
        qsizetype root = i;
        while (m_run[size_t(root)].parent != root)
            root = m_run[size_t(root)].parent;
        while (m_run[size_t(i)].parent != root) {
            const qsizetype up = m_run[size_t(i)].parent;
            m_run[size_t(i)].parent = root;
            i = up;
        }
        return root;
    }

    // Joins the run of `a` with the run of `b`, which follows it.
    void unite(qsizetype a, qsizetype b)
    {
        qsizetype ra = find(a), rb = find(b);
        if (ra == rb)
            return;
        const Run left = m_run[size_t(ra)], right = m_run[size_t(rb)];
        if (left.size < right.size)
            std::swap(ra, rb);
        Run &root = m_run[size_t(ra)];
        m_run[size_t(rb)].parent = ra;
        root.left = left.left;
        root.right = right.right;
        root.size = left.size + right.size;
        root.hashes = left.hashes + right.hashes;
        root.xs = left.xs + right.xs;
    }

    // Replaces `length` characters from `first` by `c`; returns the new one.
    qsizetype replaceAt(qsizetype first, qsizetype length, QChar c)
    {
        qsizetype last = first;
        for (qsizetype k = 1; k < length; ++k)
            last = m_next[size_t(last)];
        const qsizetype before = m_prev[size_t(first)], after = m_next[size_t(last)];
        const qsizetype i = qsizetype(m_char.size());
        const char16_t ch = c.unicode();
        m_char.push_back(ch);
        m_key.push_back(m_key[size_t(first)]);
        m_prev.push_back(before);
        m_next.push_back(after);
        m_run.push_back({i, i, i, 1, ch == u'#' ? 1 : 0, ch == u'x' ? 1 : 0});
        if (before >= 0)
            m_next[size_t(before)] = i;
        else
            m_head = i;
        if (after >= 0)
            m_prev[size_t(after)] = i;
        else
            m_tail = i;
        if (isInner(ch)) {
            if (before >= 0 && isInner(m_char[size_t(before)]))
                unite(before, i);
            if (after >= 0 && isInner(m_char[size_t(after)]))
                unite(i, after);
        }
        return i;
    }

    // Registers the occurrence that character `c` completes, if any.
    void noticeNewOccurrence(qsizetype c)
    {
        const char16_t ch = m_char[size_t(c)];
        qsizetype inner = -1;
        if (isInner(ch))
            inner = c;
        else if (ch == u'&')
            inner = m_next[size_t(c)];
        else if (ch == u';')
            inner = m_prev[size_t(c)];
        if (inner < 0 || !isInner(m_char[size_t(inner)]))
            return;
        const Run &run = m_run[size_t(find(inner))];
        const qsizetype amp = m_prev[size_t(run.left)], semicolon = m_next[size_t(run.right)];
        if (amp < 0 || semicolon < 0 || m_char[size_t(amp)] != u'&' || m_char[size_t(semicolon)] != u';')
            return;
        // "#", then an optional "x" right after it, then at least one digit.
        if (m_char[size_t(run.left)] != u'#' || run.hashes != 1 || run.xs > 1 || run.size + 2 > m_longest)
            return;
        if (run.xs == 1 && m_char[size_t(m_next[size_t(run.left)])] != u'x')
            return;
        if (run.size < 2 + run.xs)
            return;
        QString text;
        text.reserve(run.size + 2);
        for (qsizetype i = amp;; i = m_next[size_t(i)]) {
            text += QChar(m_char[size_t(i)]);
            if (i == semicolon)
                break;
        }
        const auto id = m_textId.constFind(text);
        if (id != m_textId.constEnd())
            m_queues[size_t(*id)].push({m_key[size_t(amp)], amp});
    }

    std::vector<char16_t> m_char;
    std::vector<qsizetype> m_key, m_next, m_prev;
    std::vector<Run> m_run;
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
