#pragma once

#include "PreparedReport.h"
#include "RenderedDocument.h"

#include <QDateTime>

class ReportData;

// Lays a prepared report out on pages, reading its data views as it goes.
//
// Each page starts with the page headers and ends with the page footers;
// the title comes first on the first page, the summary after the last
// detail. A band that does not fit the rest of a page starts the next one
// (a band taller than a whole page is placed anyway, on a page of its
// own, rather than breaking for ever). On roll paper nothing breaks: the
// one page is as long as its content. Text that wraps grows its band.
class ReportLayout {
public:
    using ParameterLookup = std::function<bool(const QString &name, QVariant *value)>;

    // Throws ReportError when a view fails, a column is missing or an image
    // from a field does not decode.
    static RenderedDocument layout(const PreparedReport &report, ReportData &data, const ParameterLookup &parameters,
                                   const QDateTime &now);

    // Height in millimetres that a text needs in a given width.
    static double textHeightMm(const QFont &font, double widthMm, int flags, const QString &text);
    // True when a text on one line is wider than its box, so that print cuts it.
    static bool textIsCut(const QFont &font, double widthMm, const QString &text);
};
