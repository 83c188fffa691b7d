#pragma once

#include "report/ReportTemplate.h"

#include <QList>

// Where a band or an element sits in a template: a top band, optionally
// one of its child bands, and an element's index in that band. Indexes are
// only good until the template's bands or elements are added or removed.
struct DesignerBandRef {
    int band = -1;
    int child = -1; // -1: the top band itself

    bool operator==(const DesignerBandRef &) const = default;
    bool isValid() const { return band >= 0; }

    ReportBand *in(ReportTemplate &report) const
    {
        if (band < 0 || band >= report.bands.size())
            return nullptr;
        ReportBand &top = report.bands[band];
        if (child < 0)
            return &top;
        return child < top.children.size() ? &top.children[child] : nullptr;
    }

    // The bands as the designer shows them: by kind, top to bottom, each
    // detail followed by its child bands; bands of one kind keep their order.
    static QList<DesignerBandRef> displayOrder(const ReportTemplate &report)
    {
        static const ReportBand::Kind kinds[] = {ReportBand::Kind::Title, ReportBand::Kind::PageHeader,
                                                 ReportBand::Kind::Detail, ReportBand::Kind::Summary,
                                                 ReportBand::Kind::PageFooter};
        QList<DesignerBandRef> order;
        for (ReportBand::Kind kind : kinds)
            for (int i = 0; i < report.bands.size(); ++i)
                if (report.bands.at(i).kind == kind) {
                    order.append({i, -1});
                    for (int c = 0; c < report.bands.at(i).children.size(); ++c)
                        order.append({i, c});
                }
        return order;
    }
};

struct DesignerElementRef {
    DesignerBandRef band;
    int element = -1;

    bool operator==(const DesignerElementRef &) const = default;
    bool isValid() const { return band.isValid() && element >= 0; }

    ReportElement *in(ReportTemplate &report) const
    {
        ReportBand *b = band.in(report);
        return b && element >= 0 && element < b->elements.size() ? &b->elements[element] : nullptr;
    }
};
