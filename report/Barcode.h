#pragma once

#include <QPainterPath>
#include <QSizeF>
#include <QString>

// Bar codes and two-dimensional codes drawn as vectors, through libzint.
//
// A symbol is drawn into a box of a given size in millimetres whose top
// left corner is (0, 0): a linear code (Code 128, EAN-13, Code 39) fills
// the box, its bars as tall as the box; a matrix code (QR, Data Matrix)
// stays square, as large as the box allows and centred in it. Quiet zones
// are part of the symbol, so the box is the whole area a reader needs.
//
// Data that a symbology refuses (letters in an EAN-13, a wrong check
// digit, too much for a QR code) gives no symbol and the library's own
// reason, unchanged, so that a person can look it up.
class Barcode {
public:
    enum class Symbology { Code128, Ean13, Code39, Qr, DataMatrix };

    struct Symbol {
        QPainterPath pathMm; // filled in the foreground colour
        QString text;        // what a person reads: the data, with an EAN's check digit
    };

    // Whether this build draws codes at all (it was built with libzint).
    static bool available();

    // The stored names ("code128", "ean13", "code39", "qr", "datamatrix").
    static QString name(Symbology symbology);
    static bool fromName(const QString &name, Symbology *symbology);
    // How people call it: "Code 128", "EAN-13", "QR Code".
    static QString caption(Symbology symbology);
    static bool isMatrix(Symbology symbology);

    // False with *error set to the library's reason when the data is refused.
    static bool draw(Symbology symbology, const QString &data, const QSizeF &boxMm, Symbol *out, QString *error);
};
