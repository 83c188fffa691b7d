/*
 * Read-only table model over a list of NetworkEntry values, with a description column and a server
 * column. setEntries replaces the whole list inside a model reset, so views drop their indexes and
 * read the list again. data answers the display, tooltip, alignment and font roles; headerData
 * gives fixed titles, fonts and colours, for the horizontal header only.
 */
#include "NetworkTableModel.h"

#include "AppFonts.h"

#include <QColor>
#include <QFont>

NetworkTableModel::NetworkTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void NetworkTableModel::setEntries(QList<NetworkEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int NetworkTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children, as Qt expects of a table model.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int NetworkTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant NetworkTableModel::data(const QModelIndex &index, int role) const
{
    // Rows past the list's end get an empty value instead of an out-of-range read.
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const NetworkEntry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // The description column shows displayDescription, the shortened form; the other column
        // shows the server.
        return index.column() == DescricaoColumn ? entry.displayDescription() : entry.Servidor;
    case Qt::ToolTipRole:
        // The cells cut what does not fit; the tooltip shows it whole.
        return index.column() == DescricaoColumn ? entry.Descricao : entry.Servidor;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        // The description uses a bigger bold face than the address.
        return index.column() == DescricaoColumn ? AppFonts::tahoma(31, true) : AppFonts::tahoma(16, true);
    default:
        return {};
    }
}

QVariant NetworkTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return section == DescricaoColumn ? QStringLiteral("Escolha sua Rede") : QStringLiteral("Endereço");
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        return AppFonts::tahoma(16, true, true);
    case Qt::ForegroundRole:
        // Gray for the description's title, the system's gray-text colour
        // for the address's.
        return section == DescricaoColumn ? QColor(128, 128, 128) : QColor(109, 109, 109);
    default:
        return {};
    }
}

Qt::ItemFlags NetworkTableModel::flags(const QModelIndex &index) const
{
    // Cells are selectable but never editable, and the invalid root gets no flags.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
