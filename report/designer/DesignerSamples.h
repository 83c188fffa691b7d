#pragma once

#include "report/ReportTemplate.h"

#include "connection/ResultSet.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>

// What the page shows in sample mode ("Valores de exemplo"): each element
// worked out from the first row of its data view and the parameters'
// values, instead of its formula. The views' rows come from a source and
// are kept until clear(), so a view runs once however many elements use it.
class DesignerSamples {
public:
    // The first rows of the data view at an index of the report's views;
    // throws AppError with the reason when the view does not run.
    using RowSource = std::function<ResultSet(int view)>;

    explicit DesignerSamples(RowSource source) : m_source(std::move(source)) {}

    // What an element shows. Parameters are read from the overrides (by
    // lower-case name) before the report's own values. An element whose
    // condition is false shows nothing.
    QString text(const ReportTemplate &report, const QHash<QString, QVariant> &overrides,
                 const ReportElement &element);
    // Forgets the rows kept: the views, the parameters or the document changed.
    void clear();

private:
    ResultSet firstRows(const ReportTemplate &report, const QString &view);

    RowSource m_source;
    // First rows of the data views by lower-case name, or why a view did not run.
    QHash<QString, ResultSet> m_rows;
    QHash<QString, QString> m_errors;
};
