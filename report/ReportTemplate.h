#pragma once

#include "DataView.h"
#include "PageSetup.h"
#include "PrinterSetup.h"
#include "ReportBand.h"
#include "ReportParameter.h"

#include <QList>
#include <QString>

// The design-time model of a report: what the designer edits and what
// TemplateStorage keeps in rb_item.template. Plain values, no behaviour
// beyond look-ups; PreparedReport is what a print runs.
struct ReportTemplate {
    QString name;
    PageSetup page;
    PrinterSetup printer;
    QList<ReportParameter> parameters;
    QList<DataView> dataViews;
    QList<ReportBand> bands; // in any order; the layout places them by kind

    bool operator==(const ReportTemplate &) const = default;

    // Look-ups by name; names compare without regard to case, as the
    // server's do. nullptr when absent.
    const ReportParameter *parameter(const QString &parameterName) const;
    ReportParameter *parameter(const QString &parameterName);
    const DataView *dataView(const QString &viewName) const;
};
