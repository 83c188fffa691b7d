#pragma once

#include "connection/NetworkList.h"

#include <QAbstractTableModel>

// The networks as the chooser's grid shows them: "Escolha sua Rede" (the
// description, cut to 30 characters) and "Endereço" (the server). The
// logins and passwords stay with the entries and are never offered to the
// view.
class NetworkTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DescricaoColumn, ServidorColumn, ColumnCount };

    explicit NetworkTableModel(QObject *parent = nullptr);

    void setEntries(QList<NetworkEntry> entries);
    const QList<NetworkEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<NetworkEntry> m_entries;
};
