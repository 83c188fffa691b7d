#pragma once

#include "connection/ResultSet.h"

#include <QAbstractTableModel>
#include <QList>

// A read-only table over a ResultSet for the grids: shows chosen columns of
// the result under their own titles, every value as the field's text.
// The model keeps a copy of the rows; setResult() replaces them whole.
class ResultSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field; // column of the result, looked up ignoring case
        QString title; // heading shown in the grid
    };

    explicit ResultSetModel(QList<Column> columns, QObject *parent = nullptr);

    void setResult(const ResultSet &result);
    const ResultSet &result() const { return m_result; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<Column> m_columns;
    QList<int> m_fieldIndex; // per shown column, its index in the result (-1: absent)
    ResultSet m_result;
};
