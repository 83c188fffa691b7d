#include "SqlBinder.h"

#include "ReportError.h"

#include "connection/SqlValues.h"

#include <QDate>
#include <QDateTime>

namespace {
bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Skips a quoted run that starts at i (the opening character); returns the
// index after its end. A doubled closing character stays inside.
int skipQuoted(const QString &s, int i, QChar close)
{
    for (int j = i + 1; j < s.size(); ++j) {
        if (s.at(j) == close) {
            if (j + 1 < s.size() && s.at(j + 1) == close) {
                ++j;
                continue;
            }
            return j + 1;
        }
    }
    return int(s.size());
}

QString quoted(const QString &text, bool national)
{
    // Drivers and the server's client library end a text at a NUL, so the
    // statement would compare a shorter value than the one given. Dropping
    // it silently would do the same; the value is refused instead.
    if (text.contains(QChar(0)))
        throw ReportError(QStringLiteral("o valor \"%1\" contém um caractere nulo (NUL), que não pode ir para o banco de dados")
                              .arg(QString(text).replace(QChar(0), QStringLiteral("\\0"))));
    return national ? SqlValues::nationalQuoted(text) : SqlValues::quoted(text);
}
}

SqlBinder::SqlBinder(const QString &sql)
{
    QString fragment;
    int i = 0;
    const int n = int(sql.size());
    while (i < n) {
        const QChar c = sql.at(i);
        int end = i + 1;
        if (c == QLatin1Char('\''))
            end = skipQuoted(sql, i, QLatin1Char('\''));
        else if (c == QLatin1Char('"'))
            end = skipQuoted(sql, i, QLatin1Char('"'));
        else if (c == QLatin1Char('['))
            end = skipQuoted(sql, i, QLatin1Char(']'));
        else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // To the end of the line, a lone carriage return included, as the server reads it.
            end = i + 2;
            while (end < n && sql.at(end) != QLatin1Char('\n') && sql.at(end) != QLatin1Char('\r'))
                ++end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            end = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql.at(i + 1))
                   && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            if (j + 1 < n && sql.at(j) == QLatin1Char('.') && isNameStart(sql.at(j + 1))) {
                ++j;
                while (j < n && isNameChar(sql.at(j)))
                    ++j;
            }
            m_fragments << fragment;
            fragment.clear();
            m_names << sql.mid(i + 1, j - i - 1);
            i = j;
            continue;
        }
        fragment += QStringView(sql).mid(i, end - i);
        i = end;
    }
    m_fragments << fragment;
}

QString SqlBinder::bind(const Lookup &lookup, Dialect dialect) const
{
    if (m_fragments.isEmpty())
        return {};
    QString sql = m_fragments.first();
    for (int k = 0; k < m_names.size(); ++k) {
        QVariant value;
        if (!lookup(m_names.at(k), &value))
            throw ReportError(QStringLiteral("a consulta usa \":%1\", que não é parâmetro do relatório nem campo da consulta mestre")
                                  .arg(m_names.at(k)));
        sql += literal(value, dialect);
        sql += m_fragments.at(k + 1);
    }
    return sql;
}

QString SqlBinder::literal(const QVariant &value, Dialect dialect)
{
    const bool server = dialect == Dialect::SqlServer;
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double: case QMetaType::Float: {
        const double d = value.toDouble();
        if (!qIsFinite(d))
            return QStringLiteral("NULL");
        return QString::number(d, 'g', 17);
    }
    // The server reads 'yyyymmdd' and 'yyyy-mm-ddThh:mm:ss' the same under
    // every Set DateFormat; the embedded files keep ISO text.
    case QMetaType::QDate:
        return quoted(value.toDate().toString(server ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd")), false);
    case QMetaType::QDateTime:
        return quoted(value.toDateTime().toString(server ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                         : QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                      false);
    case QMetaType::QByteArray:
        return (server ? QStringLiteral("0x") : QStringLiteral("X'")) + QString::fromLatin1(value.toByteArray().toHex())
            + (server ? QString() : QStringLiteral("'"));
    default:
        return quoted(value.toString(), server);
    }
}
