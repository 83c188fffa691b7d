#pragma once

#include "ResultSetModel.h"

#include <QTableView>

// A queue's list: read-only, borderless, whole-row selection, hand cursor.
// The current row follows its entry, by the entry's key, across refills:
// rows added or removed above it move it, not the person's choice, and the
// rows in view stay in view. Before anyone chose a row the first row is the
// current one. When the entry a person chose leaves the list, no row is
// current until the person chooses again, so a key pressed a moment later
// acts on nothing rather than on a neighbour. A double-click anywhere on
// the grid, or Enter or Space, reports the current row (-1 when there is
// none). Tab leaves the grid.
class QueueGrid : public QTableView {
    Q_OBJECT
public:
    // keyField names the result's column that keys an entry.
    QueueGrid(QList<ResultSetModel::Column> columns, QWidget *parent = nullptr,
              QString keyField = QStringLiteral("Ordem"));

    void setResult(const ResultSet &result);
    int currentRow() const;
    ResultSetModel &model() { return *m_model; }

signals:
    void rowDoubleClicked(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void stretchLastColumn();
    QString keyOf(int row) const;
    int rowOf(const QString &key) const;

    ResultSetModel *m_model; // owned as a child
    QString m_keyField;
    QString m_currentKey;      // key of the current row's entry; empty when none
    bool m_chosen = false;     // the current row was chosen by a person
    bool m_chosenLeft = false; // ...and its entry left the list: no row is current until the next choice
    bool m_refilling = false;  // current-row changes now come from a refill
};
