#pragma once

#include "ReportElement.h"

#include <QList>
#include <QString>

// A horizontal strip of a report.
//
// - Title: once, at the top of the first page (below the page header).
// - PageHeader / PageFooter: on every page, at its top and bottom (on roll
//   paper the footer follows the content).
// - Detail: once per row of its data view; its child bands print after
//   each row, so a detail over a view whose master is this band's view
//   lists that row's lines.
// - Summary: once, after the last detail.
struct ReportBand {
    enum class Kind { Title, PageHeader, Detail, Summary, PageFooter };

    Kind kind = Kind::Detail;
    double heightMm = 5;
    QString dataView; // Detail only
    QList<ReportElement> elements;
    QList<ReportBand> children; // Detail only

    // Written out: a defaulted comparison cannot see through the list of
    // bands of its own type.
    bool operator==(const ReportBand &other) const;

    static QString kindName(Kind kind);
    static bool kindFromName(const QString &name, Kind *kind);
};
