#include "Barcode.h"

#include <algorithm>
#include <array>
#include <utility>

#ifdef BANDELI_HAVE_ZINT
#include <zint.h>

#include <memory>
#endif

namespace {
using S = Barcode::Symbology;
struct Names {
    S symbology;
    const char *name;
    const char *caption;
};
constexpr std::array<Names, 5> names{{{S::Code128, "code128", "Code 128"},
                                      {S::Ean13, "ean13", "EAN-13"},
                                      {S::Code39, "code39", "Code 39"},
                                      {S::Qr, "qr", "QR Code"},
                                      {S::DataMatrix, "datamatrix", "Data Matrix"}}};

#ifdef BANDELI_HAVE_ZINT
int zintSymbology(S symbology)
{
    switch (symbology) {
    case S::Code128: return BARCODE_CODE128;
    case S::Ean13: return BARCODE_EANX;
    case S::Code39: return BARCODE_CODE39;
    case S::Qr: return BARCODE_QRCODE;
    case S::DataMatrix: return BARCODE_DATAMATRIX;
    }
    return BARCODE_CODE128;
}

struct SymbolDeleter {
    void operator()(zint_symbol *symbol) const { ZBarcode_Delete(symbol); }
};
#endif
}

bool Barcode::available()
{
#ifdef BANDELI_HAVE_ZINT
    return true;
#else
    return false;
#endif
}

QString Barcode::name(Symbology symbology)
{
    for (const Names &n : names)
        if (n.symbology == symbology)
            return QLatin1String(n.name);
    return {};
}

bool Barcode::fromName(const QString &name, Symbology *symbology)
{
    for (const Names &n : names)
        if (name == QLatin1String(n.name)) {
            *symbology = n.symbology;
            return true;
        }
    return false;
}

QString Barcode::caption(Symbology symbology)
{
    for (const Names &n : names)
        if (n.symbology == symbology)
            return QLatin1String(n.caption);
    return {};
}

bool Barcode::isMatrix(Symbology symbology) { return symbology == S::Qr || symbology == S::DataMatrix; }

bool Barcode::draw(Symbology symbology, const QString &data, const QSizeF &boxMm, Symbol *out, QString *error)
{
#ifdef BANDELI_HAVE_ZINT
    QByteArray bytes = data.toUtf8();
    // Zint reads up to five digits as an EAN add-on and six to eight as an
    // EAN-8; an EAN-13 element means EAN-13, which zint pads from nine
    // digits on. Shorter numbers get the same leading zeros here.
    if (symbology == S::Ean13 && !bytes.isEmpty() && bytes.size() < 12
        && std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return c >= '0' && c <= '9'; }))
        bytes = QByteArray(12 - bytes.size(), '0') + bytes;
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) {
        *error = QStringLiteral("sem memória para o código de barras");
        return false;
    }
    symbol->symbology = zintSymbology(symbology);
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 0; // the report draws the text itself, in the element's font
    symbol->output_options |= BARCODE_QUIET_ZONES;
    // Beyond ASCII a matrix code says that its bytes are UTF-8 (ECI 26);
    // without it readers guess a character set, and guess wrong ("nº").
    if (isMatrix(symbology) && std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) != 0; }))
        symbol->eci = 26;
    int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                 int(bytes.size()));
    if (result < ZINT_ERROR)
        result = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (result >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0 || symbol->vector->height <= 0) {
        *error = QString::fromUtf8(symbol->errtxt);
        if (error->isEmpty())
            *error = QStringLiteral("o código de barras não pôde ser gerado");
        return false;
    }
    const double w = symbol->vector->width, h = symbol->vector->height;
    double sx = boxMm.width() / w, sy = boxMm.height() / h;
    double dx = 0, dy = 0;
    if (isMatrix(symbology)) {
        // Modules stay square; the symbol is centred in the box.
        sx = sy = qMin(sx, sy);
        dx = (boxMm.width() - w * sx) / 2;
        dy = (boxMm.height() - h * sy) / 2;
    }
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (const zint_vector_rect *r = symbol->vector->rectangles; r; r = r->next)
        if (r->colour <= 0 || r->colour == 7) // the foreground (or black); white would be paper
            path.addRect(QRectF(dx + r->x * sx, dy + r->y * sy, r->width * sx, r->height * sy));
    out->pathMm = path;
    out->text = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    if (out->text.isEmpty())
        out->text = data;
    return true;
#else
    Q_UNUSED(symbology);
    Q_UNUSED(data);
    Q_UNUSED(boxMm);
    Q_UNUSED(out);
    *error = QStringLiteral("este programa foi gerado sem a biblioteca de códigos de barras (libzint)");
    return false;
#endif
}
