/*
 * Holds a result read whole and answers lookups by row index and column name. value is the one
 * checked accessor: isNull, text and bytes all go through it, so each throws AppError for a
 * missing column or row. toText formats a single value for display and is also usable without a
 * ResultSet.
 */
#include "ResultSet.h"

#include "util/AppError.h"

#include <QDateTime>

ResultSet::ResultSet(QStringList columns, QList<QVariantList> rows, qint64 rowsAffected)
    : m_columns(std::move(columns)), m_rows(std::move(rows)), m_rowsAffected(rowsAffected)
{
}

int ResultSet::columnIndex(const QString &name) const
{
    // A linear scan; when two columns differ only in case, the first wins.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ResultSet::value(int row, const QString &column) const
{
    const int index = columnIndex(column);
    if (index < 0)
        throw AppError(QStringLiteral("Campo \"%1\" não encontrado.").arg(column));
    if (row < 0 || row >= m_rows.size())
        throw AppError(QStringLiteral("A linha %1 não existe ao ler o campo \"%2\".").arg(row).arg(column));
    // A row shorter than the column list yields an invalid QVariant here, which reads as null.
    return m_rows.at(row).value(index);
}

bool ResultSet::isNull(int row, const QString &column) const
{
    const QVariant v = value(row, column);
    return !v.isValid() || v.isNull();
}

QString ResultSet::text(int row, const QString &column) const { return toText(value(row, column)); }

QByteArray ResultSet::bytes(int row, const QString &column) const
{
    const QVariant v = value(row, column);
    if (!v.isValid() || v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    // Any other value becomes its text in UTF-8: the integer 42 gives the bytes "42".
    return v.toString().toUtf8();
}

QString ResultSet::toText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A date-time at exactly midnight is shown as the date alone.
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd/MM/yyyy"));
        return dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits in 'g' form: 0.1 prints as "0.1", and 1e20 as "1e+20".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::Bool:
        // Capitalised, unlike QVariant's own "true" and "false".
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}
