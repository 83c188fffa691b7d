// The password decoder, checked against the plain statement of its rule:
// the references are found once and each, in order, replaces the first
// occurrence of its text in the text as it stands at that moment.
#include "connection/TSecuritySenhaMerkan.h"
#include "util/AppError.h"

#include <QRegularExpression>

#include <cstdlib>

namespace {
QString outcome(QString (*decode)(const QString &), const QString &text)
{
    try {
        return decode(text);
    } catch (const AppError &error) {
        return QStringLiteral("error: ") + error.message();
    }
}

QString quadraticDecode(const QString &text)
{
    QString result = text;
    static const QRegularExpression reference(QStringLiteral("&#(x?[0-9A-Fa-f]+);"));
    QList<QRegularExpressionMatch> matches;
    auto it = reference.globalMatch(result);
    while (it.hasNext())
        matches << it.next();
    for (const QRegularExpressionMatch &match : matches) {
        const QString decoded = TSecuritySenhaMerkan::HTMLDecode(match.captured(0));
        const qsizetype at = result.indexOf(match.captured(0));
        if (at >= 0)
            result.replace(at, match.capturedLength(0), decoded);
    }
    return result;
}

// Named references are replaced before the numeric ones; the check above
// covers the numeric pass, so it runs on texts without "&" + letter.
bool hasNamedReference(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&') && text.at(i + 1).isLetter())
            return true;
    return false;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString decoded = outcome(&TSecuritySenhaMerkan::HTMLDecode, text);
    if (!hasNamedReference(text) && decoded != outcome(&quadraticDecode, text))
        std::abort();
    (void)outcome(&TSecuritySenhaMerkan::Decriptar, text);
    const QString back = TSecuritySenhaMerkan::Decriptar(TSecuritySenhaMerkan::Encriptar(text));
    if (back != text)
        std::abort();
    return 0;
}
