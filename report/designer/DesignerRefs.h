#pragma once

#include "report/ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QString>

// Where a band or an element sits in a template: a top band, optionally
// one of its child bands, optionally the header or footer of one of that
// band's groups, and an element's index in that band. Indexes are only good
// until the template's bands or elements are added or removed.
struct DesignerBandRef {
    int band = -1;
    int child = -1;  // -1: the top band itself
    int group = -1;  // -1: the band itself, not one of its groups' bands
    bool footer = false; // with group: the group's footer, else its header

    bool operator==(const DesignerBandRef &) const = default;
    bool isValid() const { return band >= 0; }
    // The detail band that owns a group band (the band itself otherwise).
    DesignerBandRef owner() const { return {band, child}; }

    ReportBand *in(ReportTemplate &report) const
    {
        if (band < 0 || band >= report.bands.size())
            return nullptr;
        ReportBand &top = report.bands[band];
        ReportBand *b = child < 0 ? &top : child < top.children.size() ? &top.children[child] : nullptr;
        if (!b || group < 0)
            return b;
        if (group >= b->groups.size())
            return nullptr;
        return footer ? &b->groups[group].footer : &b->groups[group].header;
    }
    const ReportBand *in(const ReportTemplate &report) const { return in(const_cast<ReportTemplate &>(report)); }
    ReportGroup *groupIn(ReportTemplate &report) const
    {
        ReportBand *b = owner().in(report);
        return b && group >= 0 && group < b->groups.size() ? &b->groups[group] : nullptr;
    }

    // The bands as the designer shows them: by kind, top to bottom, each
    // detail between its groups' headers and footers and followed by its
    // child bands; bands of one kind keep their order.
    static QList<DesignerBandRef> displayOrder(const ReportTemplate &report)
    {
        static const ReportBand::Kind kinds[] = {ReportBand::Kind::Title, ReportBand::Kind::PageHeader,
                                                 ReportBand::Kind::Detail, ReportBand::Kind::Summary,
                                                 ReportBand::Kind::PageFooter};
        QList<DesignerBandRef> order;
        const auto withGroups = [&order](const ReportBand &band, int top, int child, const auto &inside) {
            for (int g = 0; g < band.groups.size(); ++g)
                order.append({top, child, g, false});
            order.append({top, child});
            inside();
            for (int g = int(band.groups.size()) - 1; g >= 0; --g)
                order.append({top, child, g, true});
        };
        for (ReportBand::Kind kind : kinds)
            for (int i = 0; i < report.bands.size(); ++i) {
                const ReportBand &top = report.bands.at(i);
                if (top.kind != kind)
                    continue;
                withGroups(top, i, -1, [&] {
                    for (int c = 0; c < top.children.size(); ++c)
                        withGroups(top.children.at(c), i, c, [] {});
                });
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
    const ReportElement *in(const ReportTemplate &report) const { return in(const_cast<ReportTemplate &>(report)); }
};

// A band's kind as the designer names it to the user.
inline QString designerBandKindName(ReportBand::Kind kind)
{
    static const QHash<ReportBand::Kind, QString> names{
        {ReportBand::Kind::Title, QStringLiteral("Título")},
        {ReportBand::Kind::PageHeader, QStringLiteral("Cabeçalho da página")},
        {ReportBand::Kind::Detail, QStringLiteral("Detalhe")},
        {ReportBand::Kind::Summary, QStringLiteral("Resumo")},
        {ReportBand::Kind::PageFooter, QStringLiteral("Rodapé da página")},
        {ReportBand::Kind::GroupHeader, QStringLiteral("Cabeçalho do grupo")},
        {ReportBand::Kind::GroupFooter, QStringLiteral("Rodapé do grupo")}};
    return names.value(kind);
}
