/*
 * Turns program values into statement text. Text is escaped by doubling its quote character.
 * Integers and template codes pass only after a character-by-character check, and dates are
 * written in one fixed day-first form. The helpers build on each other: quoted on doubledQuotes,
 * key on isKey, and quotedDate and dayRange on dateText.
 */
#include "SqlValues.h"

#include "util/AppError.h"

namespace {
// In Qt's format letters MM is the month (mm would be minutes), so 5 June 2022 gives 05/06/2022.
const QString dateFormat = QStringLiteral("dd/MM/yyyy");
}

QString SqlValues::doubledQuotes(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return doubled;
}

QString SqlValues::quoted(const QString &text) { return QLatin1Char('\'') + doubledQuotes(text) + QLatin1Char('\''); }

QString SqlValues::nationalQuoted(const QString &text) { return QLatin1Char('N') + quoted(text); }

QString SqlValues::quotedName(const QString &name)
{
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

bool SqlValues::isKey(const QString &text)
{
    const QString t = text.trimmed();
    // A leading minus is skipped for the digit check. A plus sign, inner blanks or non-ASCII
    // digits fail it, and a bare "-" or empty text fails the size test.
    int digitsFrom = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (t.size() <= digitsFrom)
        return false;
    for (int i = digitsFrom; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    // Digits alone can still overflow: 9223372036854775808 passes the loop, but toLongLong reports
    // that it does not fit.
    bool fits = false;
    t.toLongLong(&fits);
    return fits;
}

QString SqlValues::key(const QString &text)
{
    if (text.trimmed().isEmpty())
        throw AppError(QStringLiteral("Uma chave de que o comando precisa está vazia (nula); o comando não foi enviado."));
    if (!isKey(text))
        throw AppError(QStringLiteral("\"%1\" não é uma chave inteira; o comando não foi enviado.").arg(text));
    return text.trimmed();
}

QString SqlValues::key(qint64 value) { return QString::number(value); }

QString SqlValues::templateCode(const QString &code)
{
    // The loop keeps going after a bad character, but ok stays false once any character fails;
    // empty input starts false.
    bool ok = !code.isEmpty();
    for (const QChar c : code) {
        const bool allowed = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
        ok = ok && allowed;
    }
    if (!ok)
        throw AppError(QStringLiteral("\"%1\" não é um código de tipo de modelo válido; o comando não foi enviado.").arg(code));
    return code;
}

QString SqlValues::dateText(const QDate &date)
{
    if (!date.isValid())
        throw AppError(QStringLiteral("Uma data de que o comando precisa não é válida; o comando não foi enviado."));
    // The C locale's digits, never the workstation's: the server reads the
    // text day first because every comparing statement sets DateFormat dmy.
    return date.toString(dateFormat);
}

QString SqlValues::quotedDate(const QDate &date) { return quoted(dateText(date)); }

QString SqlValues::dayRange(const QDate &first, const QString &upTo, const QDate &last)
{
    // Example: first 5 June and last 7 June give '05/06/2022', upTo, then '08/06/2022', so every
    // time on the last day is inside.
    return quotedDate(first) + upTo + quotedDate(last.addDays(1));
}
