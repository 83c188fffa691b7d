#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of one result, read whole. Values are typed the same way on
// both engines: null is an invalid QVariant, integers qlonglong, decimals
// double, text QString, binary QByteArray, date-times QDateTime.
class ResultSet {
public:
    ResultSet() = default;
    ResultSet(QStringList columns, QList<QVariantList> rows, qint64 rowsAffected = -1);

    const QStringList &columns() const { return m_columns; }
    const QList<QVariantList> &rows() const { return m_rows; }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // Rows written by the batch's statements (-1 when none reported a count).
    qint64 rowsAffected() const { return m_rowsAffected; }
    void setRowsAffected(qint64 count) { m_rowsAffected = count; }

    // Column lookup ignores case, as the server does. -1 when absent.
    int columnIndex(const QString &name) const;
    bool hasColumn(const QString &name) const { return columnIndex(name) >= 0; }

    // A missing column or row is an AppError naming it.
    QVariant value(int row, const QString &column) const;
    bool isNull(int row, const QString &column) const;
    // The field as text: null gives the empty text; date-times read
    // dd/MM/yyyy hh:mm:ss (the date alone at midnight); numbers plainly.
    QString text(int row, const QString &column) const;
    QByteArray bytes(int row, const QString &column) const;

    static QString toText(const QVariant &value);

private:
    QStringList m_columns;
    QList<QVariantList> m_rows;
    qint64 m_rowsAffected = -1;
};
