/*
 * Turns values into the text of SQL literals for statements built by concatenation. Each function
 * checks its value first and throws AppError when it cannot be written, so the statement is never
 * sent. Callers get text ready to paste, with quotes included where the function adds them.
 */
#include "SqlValues.h"

#include "util/AppError.h"

namespace {
const QString dateFormat = QStringLiteral("dd/MM/yyyy");
}

QString SqlValues::quoted(const QString &text)
{
    QString doubled = text;
    // Each single quote is doubled, so it's becomes 'it''s' and the text does not end the literal
    // early.
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

bool SqlValues::isKey(const QString &text)
{
    const QString t = text.trimmed();
    int digitsFrom = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // A lone minus sign, or nothing left after trimming, has no digits and is refused.
    if (t.size() <= digitsFrom)
        return false;
    for (int i = digitsFrom; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Digits alone are not enough: twenty digits pass the loop but overflow qint64, and toLongLong
    // reports that through fits.
    bool fits = false;
    t.toLongLong(&fits);
    return fits;
}

QString SqlValues::key(const QString &text)
{
    if (text.trimmed().isEmpty())
        throw AppError(QStringLiteral("A key needed by the statement is empty (null); the statement was not sent."));
    if (!isKey(text))
        throw AppError(QStringLiteral("\"%1\" is not an integer key; the statement was not sent.").arg(text));
    // The trimmed text is returned, so " 42 " goes into the statement as 42.
    return text.trimmed();
}

QString SqlValues::key(qint64 value) { return QString::number(value); }

QString SqlValues::templateCode(const QString &code)
{
    bool ok = !code.isEmpty();
    for (const QChar c : code) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
        ok = ok && allowed;
    }
    if (!ok)
        throw AppError(QStringLiteral("\"%1\" is not a valid template type code; the statement was not sent.").arg(code));
    return code;
}

QString SqlValues::dateText(const QDate &date)
{
    if (!date.isValid())
        throw AppError(QStringLiteral("A date needed by the statement is not valid; the statement was not sent."));
    // The C locale's digits, never the workstation's: the server reads the
    // text day first because every comparing statement sets DateFormat dmy.
    return date.toString(dateFormat);
}

QString SqlValues::quotedDate(const QDate &date) { return quoted(dateText(date)); }
