// Where the designer puts new elements, what it finds wrong with where
// elements stand, how it names and shows formats and how it builds a report
// from its data; no window needed.

#include "report/designer/DesignerFormats.h"
#include "report/designer/DesignerFromData.h"
#include "connection/ResultSet.h"
#include "report/PreparedReport.h"
#include "report/designer/DesignerPlacement.h"
#include "report/ShippedTemplates.h"
#include "report/TemplateStorage.h"

#include <QtTest>

namespace {
// Builds the plain text element that every row uses: a Label with placeholder text "x" at the
// given rectangle in millimetres, left-aligned unless an alignment is passed.
ReportElement text_(const QRectF &rect, ReportElement::Align align = ReportElement::Align::Left)
{
    ReportElement e;
    e.kind = ReportElement::Kind::Label;
    e.text = QStringLiteral("x");
    e.rectMm = rect;
    e.align = align;
    return e;
}

// Starts from a label and only swaps the kind, so rectangles, lines and expressions made here
// still carry the text "x" and left alignment.
ReportElement ofKind(ReportElement::Kind kind, const QRectF &rect)
{
    ReportElement e = text_(rect);
    e.kind = kind;
    return e;
}

// A roll of 80 mm with 3 mm margins: 74 mm of usable width.
ReportTemplate rollWith(const QList<ReportElement> &elements, double height = 12)
{
    // The template has a single Title band, at index 0; problemsAndTheSaveLine relies on this when
    // it expects every problem to point at band {0, -1}.
    ReportTemplate t;
    t.page.paper = QStringLiteral("Roll");
    t.page.widthMm = 80;
    t.page.marginsMm = QMarginsF(3, 3, 3, 3);
    ReportBand band;
    band.kind = ReportBand::Kind::Title;
    band.heightMm = height;
    band.elements = elements;
    // Assigning the list replaces the bands of a default template, so the result always has
    // exactly this one band.
    t.bands = {band};
    return t;
}
}

class TestDesignerLogic : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the elements already in the band, the band height, the size of the new
    // element and the rectangle freeRect must return. The numbers only hold for the 74 mm width
    // and 0.5 mm grid that freeRect() passes.
    void freeRect_data()
    {
        QTest::addColumn<QList<ReportElement>>("elements");
        QTest::addColumn<double>("bandHeight");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QRectF>("expected");
        const QSizeF text(40, 5), image(20, 20);
        using K = ReportElement::Kind;
        // A new text of 40 × 5 mm or image of 20 × 20 mm, on a 0.5 mm grid,
        // in a band 74 mm wide.
        QTest::newRow("empty band: top left") << QList<ReportElement>{} << 12.0 << text << QRectF(0, 0, 40, 5);
        // The short text ends at x = 30, and 30 + 40 = 70 is within 74, so the new text goes on
        // the same row beside it.
        QTest::newRow("beside a short text") << QList<ReportElement>{text_({0, 0, 30, 5})} << 12.0 << text
                                             << QRectF(30, 0, 40, 5);
        // The heading spans the full 74 mm from y = 2 to 8. The 2 mm above it is too short for a 5
        // mm text, so the text starts at its bottom, y = 8. That ends at 13, inside the 14 mm
        // band.
        QTest::newRow("under a full-width heading") << QList<ReportElement>{text_({0, 2, 74, 6})} << 14.0 << text
                                                    << QRectF(0, 8, 40, 5);
        // A rectangle does not block placement, so the text still takes the top left corner over
        // it.
        QTest::newRow("a frame may be covered") << QList<ReportElement>{ofKind(K::Rectangle, {0, 0, 74, 12})} << 12.0
                                                 << text << QRectF(0, 0, 40, 5);
        // A zero-height line at y = 3 leaves only 3 mm above it, less than the 5 mm needed. The
        // text is expected below the rule at y = 4, not laid across it.
        QTest::newRow("not across a rule") << QList<ReportElement>{ofKind(K::Line, {0, 3, 74, 0})} << 12.0 << text
                                            << QRectF(0, 4, 40, 5);
        // Nothing fits: under the lowest element, on the grid; the band grows.
        QTest::newRow("full band: below everything") << QList<ReportElement>{text_({0, 0, 74, 4}), text_({0, 4, 74, 3.2})}
                                                      << 8.0 << text << QRectF(0, 7.5, 40, 5);
        // The 4 mm above the text is shorter than 5 mm. A text is not squeezed to fit, so it goes
        // under at y = 8 at full height. In the row before, the lowest bottom is 4 + 3.2 = 7.2,
        // which rounds up to 7.5 on the grid.
        QTest::newRow("a text keeps its height") << QList<ReportElement>{text_({0, 4, 74, 4})} << 8.0 << text
                                                 << QRectF(0, 8, 40, 5);
        // A logo over the heading: the image comes out lower to fit the gap.
        QTest::newRow("an image fits a gap lower") << QList<ReportElement>{text_({0, 12, 74, 5})} << 17.0 << image
                                                   << QRectF(0, 0, 20, 12);
        // Here the gap above the heading is 6 mm, below half of the image's 20 mm. The image
        // therefore goes under the heading at y = 11, full size. In the row before, the 12 mm gap
        // is at least 10 mm, so the image became 20 × 12.
        QTest::newRow("but not below half its height") << QList<ReportElement>{text_({0, 6, 74, 5})} << 11.0 << image
                                                       << QRectF(0, 11, 20, 20);
    }

    // A bare band is enough because freeRect gets the usable width and grid as arguments; the band
    // kind is left at its default.
    void freeRect()
    {
        QFETCH(QList<ReportElement>, elements);
        QFETCH(double, bandHeight);
        QFETCH(QSizeF, size);
        QFETCH(QRectF, expected);
        ReportBand band;
        band.heightMm = bandHeight;
        band.elements = elements;
        QCOMPARE(DesignerPlacement::freeRect(band, size, 74, 0.5), expected);
    }

    // The two lists hold the indices of elements expected to be flagged past the width or
    // overlapping. The summary is the Portuguese line produced for a roll.
    void problemsAndTheSaveLine_data()
    {
        QTest::addColumn<QList<ReportElement>>("elements");
        QTest::addColumn<QList<int>>("pastWidth");
        QTest::addColumn<QList<int>>("overlapping");
        QTest::addColumn<QString>("summary");
        QTest::newRow("all inside, side by side") << QList<ReportElement>{text_({0, 0, 37, 4}), text_({37, 0, 37, 4})}
                                                   << QList<int>{} << QList<int>{} << "";
        // Elements 0 and 1 both end at x = 80, past 74. Element 2 ends exactly at 74 and is not
        // flagged.
        QTest::newRow("two past the roll's width")
            << QList<ReportElement>{text_({0, 0, 80, 4}), text_({40, 5, 40, 4}), text_({0, 10, 74, 2})} << QList<int>{0, 1}
            << QList<int>{} << "2 elementos passam da largura útil da bobina";
        // Elements 0 and 1 share x 20–30 and y 2–4, so both are listed as overlapping. Element 2
        // runs from 70 to 80, past the width.
        QTest::newRow("one past, two over each other")
            << QList<ReportElement>{text_({0, 0, 30, 4}), text_({20, 2, 30, 4}), text_({70, 8, 10, 3})} << QList<int>{2}
            << QList<int>{0, 1} << "1 elemento passa da largura útil da bobina; 2 elementos se sobrepõem";
        // "TOTAL" on the left and its amount on the right of one line.
        QTest::newRow("caption and value of one line")
            << QList<ReportElement>{text_({0, 7, 30, 5}), text_({24, 7, 50, 5}, ReportElement::Align::Right)}
            << QList<int>{} << QList<int>{} << "";
        // A missing closing parenthesis in the expression and, below, a condition ending in an
        // operator. Each counts as one expression error, hence "2 expressões com erro".
        ReportElement broken = ofKind(ReportElement::Kind::Expression, {0, 0, 30, 4});
        broken.expression = QStringLiteral("If(@Reimpressao, 'sim'");
        ReportElement hidden = text_({0, 5, 30, 4});
        hidden.visibleWhen = QStringLiteral("@Reimpressao =");
        QTest::newRow("expressions the parser refuses") << QList<ReportElement>{broken, hidden} << QList<int>{}
                                                        << QList<int>{} << "2 expressões com erro";
        // A text lying wholly inside a rectangle is not reported as an overlap.
        QTest::newRow("text inside its frame")
            << QList<ReportElement>{ofKind(ReportElement::Kind::Rectangle, {0, 0, 74, 10}), text_({2, 2, 30, 4})}
            << QList<int>{} << QList<int>{} << "";
    }

    void problemsAndTheSaveLine()
    {
        QFETCH(QList<ReportElement>, elements);
        QFETCH(QList<int>, pastWidth);
        QFETCH(QList<int>, overlapping);
        QFETCH(QString, summary);
        // Every row's elements go into the Title band of an 80 mm roll.
        const ReportTemplate t = rollWith(elements);
        const QList<DesignerPlacement::Problem> problems = DesignerPlacement::problems(t);
        QList<int> past, over;
        // The indices are collected in the order the problems come back, and QCOMPARE on lists is
        // order-sensitive. The problems must therefore come in element order.
        for (const DesignerPlacement::Problem &p : problems) {
            QCOMPARE(p.ref.band, (DesignerBandRef{0, -1}));
            if (p.pastWidth)
                past << p.ref.element;
            if (p.overlaps)
                over << p.ref.element;
        }
        QCOMPARE(past, pastWidth);
        QCOMPARE(over, overlapping);
        // Only problems with an expression error are checked; their description must mention the
        // position that the parser reports.
        for (const DesignerPlacement::Problem &p : problems)
            if (!p.expressionError.isEmpty()) // the parser's own words, with the place
                QVERIFY2(DesignerPlacement::describe(p, true).contains(QStringLiteral("posição")),
                         qPrintable(DesignerPlacement::describe(p, true)));
        // The true argument asks for the roll wording, matching rollWith's paper.
        QCOMPARE(DesignerPlacement::summary(problems, true), summary);
    }

    // Each code names a template shipped with the program.
    void shippedTemplatesHaveNoProblems_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *code : {"1_1", "1_2", "2_1"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    // Each shipped template must read without error and have an empty problem summary. The roll
    // flag comes from the template's own page, not from a constant.
    void shippedTemplatesHaveNoProblems()
    {
        QFETCH(QString, code);
        ReportTemplate t;
        QString error;
        QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(code), &t, &error));
        QCOMPARE(DesignerPlacement::summary(DesignerPlacement::problems(t), t.page.isRoll()), QString());
    }

    // "entry" is the expected index in DesignerFormats' list. Named formats have their own index;
    // any free pattern, valid or not, maps to 8.
    void formatExamples_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("example");
        QTest::addColumn<bool>("valid");
        QTest::newRow("money") << "money" << 1 << "Moeda: R$ 1.234,56" << true;
        QTest::newRow("quantity") << "quantity" << 2 << "Quantidade: 1.234,567" << true;
        QTest::newRow("date") << "date" << 5 << "Data: 13/12/2026" << true;
        QTest::newRow("date and time") << "datetime" << 6 << "Data e hora: 13/12/2026 14:30" << true;
        QTest::newRow("date pattern") << "dd/MM/yyyy HH:mm" << 8 << "Exemplo: 13/12/2026 14:30" << true;
        QTest::newRow("number pattern") << "#.##0,000" << 8 << "Exemplo: 1.234,560" << true;
        // This pattern uses comma for thousands and dot for decimals, the other way round, and
        // example() must refuse it.
        QTest::newRow("number pattern with text") << "R$ #,##0.00" << 8 << "" << false; // marks the other way round
        QTest::newRow("a pattern that means nothing") << "abc" << 8 << "" << false;
    }

    // The date and time examples are rendered from the fixed 13/12/2026 14:30. On failure the text
    // carries the refusal message instead of an example.
    void formatExamples()
    {
        QFETCH(QString, format);
        QFETCH(int, entry);
        QFETCH(QString, example);
        QFETCH(bool, valid);
        QCOMPARE(DesignerFormats::indexOf(format), entry);
        QString text;
        // example() returns whether the format is usable and writes the shown line through the
        // pointer.
        QCOMPARE(DesignerFormats::example(format, QDateTime(QDate(2026, 12, 13), QTime(14, 30)), &text), valid);
        if (valid)
            QCOMPARE(text, example);
        else
            QVERIFY2(text.contains(QStringLiteral("não é um formato")), qPrintable(text));
    }

    // A non-null sample decides by its type. Text never gets a format, even when named like money.
    // A decimal gets money or quantity by the column name, a whole number gets integer unless
    // named like a quantity, and a datetime gets date only at midnight. A null sample falls back
    // to the name alone.
    void formatGuessedFromTheColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("sample");
        QTest::addColumn<QString>("format");
        QTest::newRow("price") << "Preco_Unitario" << QVariant(4.99) << "money";
        QTest::newRow("total") << "Total" << QVariant(12.5) << "money";
        QTest::newRow("quantity decimal") << "Quantidade" << QVariant(2.5) << "quantity";
        QTest::newRow("quantity whole") << "Quantidade" << QVariant(qlonglong(3)) << "quantity";
        QTest::newRow("other decimal") << "Fator" << QVariant(1.25) << "quantity";
        QTest::newRow("whole number") << "Numero_Linha" << QVariant(qlonglong(7)) << "integer";
        QTest::newRow("date at midnight") << "Data_Movimento" << QVariant(QDateTime(QDate(2026, 12, 13), QTime(0, 0))) << "date";
        QTest::newRow("date and time") << "Efetivado" << QVariant(QDateTime(QDate(2026, 12, 13), QTime(10, 31))) << "datetime";
        QTest::newRow("text") << "Descricao" << QVariant(QStringLiteral("Sal")) << "";
        QTest::newRow("text named like money") << "Valor_Extenso" << QVariant(QStringLiteral("dez")) << "";
        // No row to tell: the name.
        QTest::newRow("null price") << "Valor_Pago" << QVariant() << "money";
        QTest::newRow("null quantity") << "Qtd_Caixas" << QVariant() << "quantity";
        QTest::newRow("null date") << "Data_Entrega" << QVariant() << "date";
        QTest::newRow("null other") << "Observacao" << QVariant() << "";
    }
    // Compares the guessed format name with the row's expected one; "" means no format.
    void formatGuessedFromTheColumn()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, sample);
        QFETCH(QString, format);
        QCOMPARE(DesignerFromData::guessFormat(column, sample), format);
    }

    // A list of sale lines on the receipt roll: the bands a list report
    // has, one element per chosen column, nothing past the roll's width or
    // over another, and a template that prepares.
    void reportBuiltFromItsData()
    {
        // In the first row Descricao and Preco_Unitario are null. Their formats are therefore
        // decided by the second row: "Sal" gives none, and 0.5 gives money.
        const ResultSet rows({QStringLiteral("Descricao"), QStringLiteral("Quantidade"), QStringLiteral("Preco_Unitario"),
                              QStringLiteral("Total")},
                             {{QVariant(), 2.0, QVariant(), QVariant()}, {QStringLiteral("Sal"), 1.0, 0.5, 0.5}});
        QList<DesignerFromData::Column> columns = DesignerFromData::columnsOf(rows);
        QCOMPARE(columns.size(), 4);
        QCOMPARE(columns.at(0).format, QString()); // the first value that is not null decides
        QCOMPARE(columns.at(2).format, QStringLiteral("money"));
        // Unchecking Quantidade leaves three columns for the first build.
        columns[1].chosen = false;

        // The Title band from rollWith is expected to be replaced by build, which yields four
        // bands.
        ReportTemplate report = rollWith({});
        report.name = QStringLiteral("Itens vendidos");
        // One data view named "Itens" with a query, the name that build and the detail band refer
        // to.
        report.dataViews = {{QStringLiteral("Itens"), QStringLiteral("Select 1 As Descricao"), QString()}};
        DesignerFromData::build(&report, QStringLiteral("Itens"), columns);

        using K = ReportBand::Kind;
        QList<K> kinds;
        for (const ReportBand &band : std::as_const(report.bands))
            kinds << band.kind;
        // The list report's bands, in the order build creates them.
        QCOMPARE(kinds, (QList<K>{K::Title, K::PageHeader, K::Detail, K::Summary}));
        QCOMPARE(report.bands.at(0).elements.at(0).text, QStringLiteral("Itens vendidos"));
        const ReportBand &header = report.bands.at(1);
        const ReportBand &detail = report.bands.at(2);
        QCOMPARE(detail.dataView, QStringLiteral("Itens"));
        QStringList captions, fields, formats;
        for (const ReportElement &e : header.elements)
            captions << e.text;
        for (const ReportElement &e : detail.elements) {
            QCOMPARE(e.kind, ReportElement::Kind::Field);
            QCOMPARE(e.dataView, QStringLiteral("Itens"));
            fields << e.column;
            formats << e.format;
        }
        // Headings are the raw column names, in column order, without the unchosen Quantidade.
        QCOMPARE(captions, (QStringList{"Descricao", "Preco_Unitario", "Total"}));
        QCOMPARE(fields, captions);
        // Formats carry over from columnsOf: none for text, money for the price and total.
        QCOMPARE(formats, (QStringList{"", "money", "money"}));
        // Each heading stands over its column, aligned as the values are.
        for (int i = 0; i < detail.elements.size(); ++i) {
            QCOMPARE(header.elements.at(i).rectMm.left(), detail.elements.at(i).rectMm.left());
            QCOMPARE(header.elements.at(i).rectMm.width(), detail.elements.at(i).rectMm.width());
            QCOMPARE(header.elements.at(i).align, detail.elements.at(i).align);
        }
        QCOMPARE(detail.elements.at(0).align, ReportElement::Align::Left);
        QCOMPARE(detail.elements.at(2).align, ReportElement::Align::Right);
        // The text column is the widest; the row reaches the margin, not past it.
        QVERIFY(detail.elements.at(0).rectMm.width() > detail.elements.at(1).rectMm.width());
        // The last column's right edge lies within the 74 mm usable width and no more than 2 mm
        // short of it.
        QVERIFY(detail.elements.last().rectMm.right() <= 74 && detail.elements.last().rectMm.right() > 72);
        QVERIFY(DesignerPlacement::problems(report).isEmpty());

        // Building a PreparedReport must not throw; any std::exception message becomes the failure
        // text.
        try {
            const PreparedReport prepared(report);
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        // Built again from a changed choice, the bands are replaced, not added to.
        columns[1].chosen = true;
        // Rebuilding on the same template with Quantidade chosen again.
        DesignerFromData::build(&report, QStringLiteral("Itens"), columns);
        // Still four bands, not eight, so build discards the previous ones.
        QCOMPARE(report.bands.size(), 4);
        // All four columns now appear in the detail band, and the wider row still gives no
        // problems.
        QCOMPARE(report.bands.at(2).elements.size(), 4);
        QVERIFY(DesignerPlacement::problems(report).isEmpty());
    }
};

// Runs the tests with a core application only, since no window is created.
QTEST_GUILESS_MAIN(TestDesignerLogic)
#include "tst_designer_logic.moc"
