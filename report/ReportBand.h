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
// - GroupHeader / GroupFooter: only inside a detail band's group (below),
//   before the first and after the last row of each run of equal values.
struct ReportGroup;

struct ReportBand {
    enum class Kind { Title, PageHeader, Detail, Summary, PageFooter, GroupHeader, GroupFooter };

    Kind kind = Kind::Detail;
    double heightMm = 5;
    QString dataView; // Detail only
    QList<ReportElement> elements;
    QList<ReportBand> children; // Detail only
    // Detail only, outermost first: rows in a run with the same value in a
    // group's column get that group's header before and footer after them.
    QList<ReportGroup> groups;
    QString name; // given in the designer to tell bands apart; empty: none

    // Written out: a defaulted comparison cannot see through the list of
    // bands of its own type.
    bool operator==(const ReportBand &other) const;

    static QString kindName(Kind kind);
    static bool kindFromName(const QString &name, Kind *kind);
};

// A header and footer around each run of rows of a detail band that share
// the value of one column of the band's view (lines grouped by product
// family, say). The rows come in the view's order: the statement sorts
// them by the group's column.
struct ReportGroup {
    QString column;
    ReportBand header; // kind GroupHeader; height 0 and no elements: none
    ReportBand footer; // kind GroupFooter

    ReportGroup()
    {
        header.kind = ReportBand::Kind::GroupHeader;
        footer.kind = ReportBand::Kind::GroupFooter;
    }
    bool operator==(const ReportGroup &) const = default;
};
