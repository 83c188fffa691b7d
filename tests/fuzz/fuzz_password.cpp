// The password decoder, checked against the plain statement of its rule:
// the references are found once and each, in order, replaces the first
// occurrence of its text in the text as it stands at that moment.
#include "connection/TSecuritySenhaMerkan.h"
#include "tests/connection/ReferenceDecoder.h"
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
