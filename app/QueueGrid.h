#pragma once

#include "ResultSetModel.h"

#include <QTableView>

// A queue's list: read-only, borderless, whole-row selection, hand cursor.
// After each refill the first row is the current one, as the lists'
// handlers expect. A double-click anywhere on the grid, or Enter or Space,
// reports the current row (-1 when the list is empty). Tab leaves the grid.
class QueueGrid : public QTableView {
    Q_OBJECT
public:
    QueueGrid(QList<ResultSetModel::Column> columns, QWidget *parent = nullptr);

    void setResult(const ResultSet &result);
    int currentRow() const;
    ResultSetModel &model() { return *m_model; }

signals:
    void rowDoubleClicked(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void stretchLastColumn();
    ResultSetModel *m_model; // owned as a child
};
