/*
 * Presents chosen columns of a ResultSet as a flat, read-only table. setResult() copies the rows
 * and resolves each shown column's field to its index in the result once, inside a model reset. As
 * a result data() only reads m_fieldIndex, and a field the result lacks shows empty cells under
 * its title.
 */
#include "ResultSetModel.h"

ResultSetModel::ResultSetModel(QList<Column> columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
    // Until the first setResult() every column counts as absent and the empty result gives no
    // rows.
    m_fieldIndex.fill(-1, m_columns.size());
}

void ResultSetModel::setResult(const ResultSet &result)
{
    beginResetModel();
    m_result = result;
    for (int i = 0; i < m_columns.size(); ++i)
        m_fieldIndex[i] = m_result.columnIndex(m_columns[i].field);
    endResetModel();
}

int ResultSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_result.rowCount();
}

int ResultSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ResultSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_result.rowCount() || index.column() >= m_columns.size())
        return {};
    const int field = m_fieldIndex[index.column()];
    if (field < 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return ResultSet::toText(m_result.rows()[index.row()].value(field));
    return {};
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultSetModel::flags(const QModelIndex &index) const
{
    // Selectable and enabled but never editable, which keeps the grid read-only.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
