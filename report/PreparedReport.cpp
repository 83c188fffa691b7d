/*
 * Builds a PreparedReport from a ReportTemplate in checked stages. It copies the data views with
 * their SQL binders and links each to its master by name. It rejects master chains that loop and
 * placeholders that name neither a report parameter nor the master view. It then converts every
 * band, element, child band and group into its prepared form. View names match without regard to
 * case through viewIndex. Each check throws a ReportError located in Portuguese, such as "faixa 2
 * (...), elemento 3". Every expression parsed on the way can also set usesPageCount.
 */
#include "PreparedReport.h"

#include "ReportError.h"
#include "ValueFormat.h"

#include <functional>

namespace {
// Only the horizontal part varies; every element is top-aligned, and Left falls to the default.
int alignmentFlags(ReportElement::Align align)
{
    switch (align) {
    case ReportElement::Align::Center: return Qt::AlignHCenter | Qt::AlignTop;
    case ReportElement::Align::Right: return Qt::AlignRight | Qt::AlignTop;
    case ReportElement::Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}
}

int PreparedReport::viewIndex(const QString &name) const
{
    // Linear search; when two views differ only in case, the first one wins.
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

PreparedReport::PreparedReport(const ReportTemplate &report)
    : page(report.page), printer(report.printer), title(report.name)
{
    for (const DataView &dv : report.dataViews)
        views.push_back({dv.name, SqlBinder(dv.sql), -1});
    // Masters are linked in a second pass, after every view exists, so a view may follow one
    // listed after it.
    for (size_t i = 0; i < views.size(); ++i) {
        const DataView &dv = report.dataViews.at(qsizetype(i));
        if (!dv.master.isEmpty()) {
            views[i].master = viewIndex(dv.master);
            if (views[i].master < 0)
                throw ReportError(QStringLiteral("a consulta \"%1\" segue a consulta \"%2\", que não existe").arg(dv.name, dv.master));
        }
    }
    for (size_t i = 0; i < views.size(); ++i) {
        // A chain of masters that returns to itself would never end.
        int steps = 0;
        // A chain longer than the number of views must revisit one. With A following B and B
        // following A, checking A gives steps 1, 2, 3, and 3 > 2 throws.
        for (int m = views[i].master; m >= 0; m = views[size_t(m)].master)
            if (++steps > int(views.size()))
                throw ReportError(QStringLiteral("a consulta \"%1\" segue a si mesma").arg(views[i].name));
        // A plain placeholder must be a report parameter; a dotted one must name the master.
        // ":pedido.id" passes only when the master is called "Pedido" in any case.
        for (const QString &name : views[i].sql.placeholders()) {
            const int dot = int(name.indexOf(QLatin1Char('.')));
            if (dot < 0) {
                if (!report.parameter(name))
                    throw ReportError(QStringLiteral("a consulta \"%1\" usa \":%2\", que não é parâmetro do relatório")
                                          .arg(views[i].name, name));
            } else if (views[i].master < 0
                       || views[size_t(views[i].master)].name.compare(name.left(dot), Qt::CaseInsensitive) != 0) {
                throw ReportError(QStringLiteral("a consulta \"%1\" usa \":%2\", mas \"%3\" não é a sua consulta mestre")
                                      .arg(views[i].name, name, name.left(dot)));
            }
        }
    }

    // Parses one expression and checks every @parameter and view it names; any expression that
    // counts pages marks the whole report.
    auto expression = [&](const QString &text, const QString &where) {
        Expression e;
        QString error;
        if (!Expression::parse(text, &e, &error))
            throw ReportError(QStringLiteral("%1: %2").arg(where, error));
        for (const QString &p : e.parameters())
            if (!report.parameter(p))
                throw ReportError(QStringLiteral("%1: \"@%2\" não é parâmetro do relatório").arg(where, p));
        for (const QString &v : e.views())
            if (viewIndex(v) < 0)
                throw ReportError(QStringLiteral("%1: a consulta \"%2\" não existe").arg(where, v));
        usesPageCount = usesPageCount || e.usesPageCount();
        return e;
    };

    // Held in a std::function so the lambda can call itself for child bands and group headers and
    // footers.
    std::function<Band(const ReportBand &, const QString &)> prepareBand = [&](const ReportBand &rb, const QString &where) {
        Band band;
        band.kind = rb.kind;
        band.heightMm = rb.heightMm;
        // Only detail bands bind a view, and only they may have child bands.
        if (rb.kind == ReportBand::Kind::Detail) {
            band.view = viewIndex(rb.dataView);
            if (band.view < 0)
                throw ReportError(QStringLiteral("%1: a faixa de detalhe precisa de uma consulta existente (\"%2\")")
                                      .arg(where, rb.dataView));
        } else if (!rb.children.isEmpty()) {
            throw ReportError(QStringLiteral("%1: só faixas de detalhe têm faixas filhas").arg(where));
        }
        for (qsizetype i = 0; i < rb.elements.size(); ++i) {
            const ReportElement &re = rb.elements.at(i);
            const QString at = QStringLiteral("%1, elemento %2").arg(where).arg(i + 1);
            Element e;
            e.kind = re.kind;
            e.rectMm = re.rectMm;
            e.text = re.text;
            e.column = re.column;
            e.format = re.format;
            e.font = re.font.toQFont();
            e.flags = alignmentFlags(re.align) | (re.wordWrap ? Qt::TextWordWrap : 0);
            e.wordWrap = re.wordWrap;
            e.stretch = re.kind == ReportElement::Kind::Image && re.stretch;
            e.penWidthMm = re.penWidthMm;
            e.color = re.color;
            // Borders stay default unless the element's kind draws them.
            if (re.drawsBorders())
                e.borders = re.borders;
            e.visible = expression(re.visibleWhen, at);
            if (!ValueFormat::isKnown(re.format))
                throw ReportError(QStringLiteral("%1: formato desconhecido \"%2\"").arg(at, re.format));
            const bool barcode = re.kind == ReportElement::Kind::Barcode;
            // Fields, images without embedded data and barcodes with a column read a column of a
            // view; each needs both named.
            const bool fromField = re.kind == ReportElement::Kind::Field
                || (re.kind == ReportElement::Kind::Image && re.imageData.isEmpty())
                || (barcode && !re.column.isEmpty());
            if (fromField) {
                e.view = viewIndex(re.dataView);
                if (e.view < 0 || re.column.isEmpty())
                    throw ReportError(QStringLiteral("%1: campo sem consulta ou coluna válida (\"%2.%3\")")
                                          .arg(at, re.dataView, re.column));
            }
            // Expressions and barcodes without a column take their value from an expression. Such
            // a barcode with a blank expression has no source at all.
            if (re.kind == ReportElement::Kind::Expression || (barcode && re.column.isEmpty())) {
                if (barcode && re.expression.trimmed().isEmpty())
                    throw ReportError(QStringLiteral("%1: o código de barras precisa de um campo ou de uma expressão").arg(at));
                e.value = expression(re.expression, at);
            }
            if (barcode) {
                if (!Barcode::fromName(re.symbology, &e.symbology))
                    throw ReportError(QStringLiteral("%1: tipo de código de barras desconhecido \"%2\"").arg(at, re.symbology));
                e.showText = re.showText;
            }
            if (re.kind == ReportElement::Kind::Image && !re.imageData.isEmpty()) {
                // Embedded images are decoded once here; a print reuses the QImage.
                e.image = QImage::fromData(re.imageData);
                if (e.image.isNull())
                    throw ReportError(QStringLiteral("%1: a imagem não pôde ser lida").arg(at));
            }
            band.elements.push_back(std::move(e));
        }
        for (qsizetype i = 0; i < rb.children.size(); ++i)
            band.children.push_back(prepareBand(rb.children.at(i), QStringLiteral("%1, faixa filha %2").arg(where).arg(i + 1)));
        // Only detail bands may have groups; each group's header and footer are prepared as bands
        // with their own location.
        if (!rb.groups.isEmpty() && rb.kind != ReportBand::Kind::Detail)
            throw ReportError(QStringLiteral("%1: só faixas de detalhe têm grupos").arg(where));
        for (qsizetype i = 0; i < rb.groups.size(); ++i) {
            const ReportGroup &rg = rb.groups.at(i);
            const QString at = QStringLiteral("%1, grupo %2").arg(where).arg(i + 1);
            if (rg.column.isEmpty())
                throw ReportError(QStringLiteral("%1: o grupo precisa de uma coluna").arg(at));
            Group group;
            group.column = rg.column;
            group.header = prepareBand(rg.header, at + QStringLiteral(", cabeçalho"));
            group.footer = prepareBand(rg.footer, at + QStringLiteral(", rodapé"));
            band.groups.push_back(std::move(group));
        }
        return band;
    };
    // Bands keep template order, each labelled by position and kind for the messages.
    for (qsizetype i = 0; i < report.bands.size(); ++i) {
        const ReportBand &rb = report.bands.at(i);
        bands.push_back(prepareBand(rb, QStringLiteral("faixa %1 (%2)").arg(i + 1).arg(ReportBand::kindName(rb.kind))));
    }
}
