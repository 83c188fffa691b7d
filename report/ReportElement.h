#pragma once

#include "FontSpec.h"

#include <QByteArray>
#include <QColor>
#include <QFlags>
#include <QRectF>
#include <QString>

// One thing drawn in a band, placed in millimetres from the band's top
// left corner.
struct ReportElement {
    enum class Kind {
        Label,      // fixed text
        Field,      // a column of a data view's current row, formatted
        Expression, // a computed value (parameters, page number, date, ...)
        Line,       // from the rectangle's top left to its bottom right
        Rectangle,
        Image,      // from the template (imageData) or from a field
        Barcode,    // a bar code or QR code of a field's or an expression's value
    };
    enum class Align { Left, Center, Right };
    // Sides of the element's rectangle drawn as lines, in the element's pen
    // width and colour. Text and image elements draw them; a line or a
    // rectangle is a stroke already and ignores them.
    enum class Side { Left = 0x1, Top = 0x2, Right = 0x4, Bottom = 0x8 };
    Q_DECLARE_FLAGS(Borders, Side)

    Kind kind = Kind::Label;
    QRectF rectMm;
    QString text;       // Label: the text
    QString dataView;   // Field, Image from a field, Barcode from a field: the view
    QString column;     // Field, Image from a field, Barcode from a field: the column
    QString expression; // Expression, Barcode without a column: the expression text
    QString format;     // Field, Expression, Barcode: a format name of ValueFormat
    QString visibleWhen; // an expression; empty: always drawn
    FontSpec font;
    Align align = Align::Left;
    bool wordWrap = false; // text that does not fit the width wraps and grows the band
    Borders borders;     // none drawn by default
    double penWidthMm = 0.2; // lines, rectangles and borders
    QColor color = Qt::black;
    QByteArray imageData; // Image: the encoded image (PNG, JPEG, ...)
    bool stretch = false; // Image: fills its box, proportions lost (else it keeps them)
    QString symbology = QStringLiteral("code128"); // Barcode: a name of Barcode::Symbology
    bool showText = false; // Barcode: the data printed under the symbol, in the element's font
    QString name; // given in the designer to tell elements apart; empty: none

    bool operator==(const ReportElement &) const = default;

    bool isText() const { return kind == Kind::Label || kind == Kind::Field || kind == Kind::Expression; }
    bool drawsBorders() const { return isText() || kind == Kind::Image || kind == Kind::Barcode; }
    // Its font is used: text elements, and a bar code's readable line.
    bool usesFont() const { return isText() || kind == Kind::Barcode; }

    static QString kindName(Kind kind);
    static bool kindFromName(const QString &name, Kind *kind);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ReportElement::Borders)
