#pragma once

#include "report/ReportTemplate.h"

#include "connection/ResultSet.h"

#include <QTreeWidget>

#include <functional>

// The designer's field list: every data view with its columns, each column
// dragged onto a band as a field (it carries its view and column in the
// drag). A view that does not run shows why instead of its columns.
class DesignerFieldList : public QTreeWidget {
public:
    explicit DesignerFieldList(QWidget *parent = nullptr);

    // Fills the list from the template's views; `sampleRows(i)` runs view
    // i (its first rows) and throws AppError when it cannot.
    void fill(const ReportTemplate &report, const std::function<ResultSet(int)> &sampleRows);

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override;
    QStringList mimeTypes() const override;
};
