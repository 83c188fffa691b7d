#pragma once

#include "Barcode.h"
#include "Expression.h"
#include "ReportTemplate.h"
#include "SqlBinder.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

// A template made ready to print: expressions parsed, placeholders found,
// fonts and embedded images built, every name checked. Built once when a
// template loads; every print of it reuses this. It refers to nothing in
// the template it came from.
class PreparedReport {
public:
    struct Element {
        ReportElement::Kind kind = ReportElement::Kind::Label;
        QRectF rectMm;
        QString text;       // Label
        int view = -1;      // Field, Image from a field, Barcode from a field
        QString column;
        Expression value;   // Expression, Barcode without a column
        Expression visible; // empty: always
        QString format;
        QFont font;
        int flags = 0;
        bool wordWrap = false;
        double penWidthMm = 0.2;
        QColor color;
        ReportElement::Borders borders; // only where the kind draws them
        QImage image; // Image from the template
        bool stretch = false;
        Barcode::Symbology symbology = Barcode::Symbology::Code128;
        bool showText = false; // Barcode
    };
    struct Group;
    struct Band {
        ReportBand::Kind kind = ReportBand::Kind::Detail;
        double heightMm = 0;
        int view = -1; // Detail
        std::vector<Element> elements;
        std::vector<Band> children;
        std::vector<Group> groups; // Detail, outermost first
    };
    struct Group {
        QString column; // of the detail band's view
        Band header;
        Band footer;
    };
    struct View {
        QString name;
        SqlBinder sql;
        int master = -1;
    };

    // Throws ReportError naming what does not hold together.
    explicit PreparedReport(const ReportTemplate &report);

    PageSetup page;
    PrinterSetup printer;
    QString title;
    std::vector<View> views;
    std::vector<Band> bands; // template order
    bool usesPageCount = false;

    int viewIndex(const QString &name) const; // -1 when absent
};
