// What the designer's editing commands do to a template without a window:
// arranging the chosen elements, the clipboard's bytes and where pasted
// elements go, and the sample values shown instead of formulas.

#include "report/designer/DesignerArrange.h"
#include "report/designer/DesignerClipboard.h"
#include "report/designer/DesignerSamples.h"
#include "connection/ResultSet.h"
#include "util/AppError.h"

#include <QtTest>

namespace {
// A label with a rectangle in millimetres and text defaulting to "x".
ReportElement label(const QRectF &rect, const QString &text = QStringLiteral("x"))
{
    ReportElement e;
    e.kind = ReportElement::Kind::Label;
    e.text = text;
    e.rectMm = rect;
    return e;
}

// Every test edits a template with this single band, 12 mm tall and of Title kind unless given.
ReportTemplate oneBand(const QList<ReportElement> &elements, double height = 12,
                       ReportBand::Kind kind = ReportBand::Kind::Title)
{
    ReportTemplate t;
    t.name = QStringLiteral("Modelo");
    ReportBand band;
    band.kind = kind;
    band.heightMm = height;
    band.elements = elements;
    t.bands = {band};
    return t;
}

// Refs to band 0's elements, in the given order, using the band ref {0, -1} throughout. Order
// matters: sameSize takes its size from the first ref.
QList<DesignerElementRef> refsOf(const QList<int> &indexes)
{
    QList<DesignerElementRef> refs;
    for (int i : indexes)
        refs.append({{0, -1}, i});
    return refs;
}

// Reads band 0 only, in element order, so results compare positionally.
QList<QRectF> rectsOf(const ReportTemplate &t)
{
    QList<QRectF> rects;
    for (const ReportElement &e : t.bands.at(0).elements)
        rects.append(e.rectMm);
    return rects;
}

ReportElement ofKind(ReportElement::Kind kind, const QString &view, const QString &column, const QString &expression)
{
    ReportElement e;
    e.kind = kind;
    e.dataView = view;
    e.column = column;
    e.expression = expression;
    return e;
}
}

class TestDesignerEditing : public QObject {
    Q_OBJECT
private slots:
    // The elements span x 10..50 and y 2..12, and each alignment uses that span, not the band.
    // Right puts x at 50 minus the width: 30, 40, 44. Bottom puts y at 12 minus the height: 8, 9,
    // 10. Centre across puts x at 30 minus half the width: 20, 25, 27. Centre down puts y at 7
    // minus half the height: 5, 5.5, 6.
    void align_data()
    {
        using A = DesignerArrange::Alignment;
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QList<QRectF>>("expected");
        // Three elements spanning 10..50 mm across and 2..12 mm down.
        QTest::newRow("left") << int(A::Left)
                              << QList<QRectF>{{10, 2, 20, 4}, {10, 6, 10, 3}, {10, 10, 6, 2}};
        QTest::newRow("right") << int(A::Right)
                               << QList<QRectF>{{30, 2, 20, 4}, {40, 6, 10, 3}, {44, 10, 6, 2}};
        QTest::newRow("top") << int(A::Top) << QList<QRectF>{{10, 2, 20, 4}, {40, 2, 10, 3}, {25, 2, 6, 2}};
        QTest::newRow("bottom") << int(A::Bottom)
                                << QList<QRectF>{{10, 8, 20, 4}, {40, 9, 10, 3}, {25, 10, 6, 2}};
        QTest::newRow("centre across") << int(A::CenterHorizontal)
                                       << QList<QRectF>{{20, 2, 20, 4}, {25, 6, 10, 3}, {27, 10, 6, 2}};
        QTest::newRow("centre down") << int(A::CenterVertical)
                                     << QList<QRectF>{{10, 5, 20, 4}, {40, 5.5, 10, 3}, {25, 6, 6, 2}};
    }

    void align()
    {
        QFETCH(int, alignment);
        QFETCH(QList<QRectF>, expected);
        ReportTemplate t = oneBand({label({10, 2, 20, 4}), label({40, 6, 10, 3}), label({25, 10, 6, 2})});
        QVERIFY(DesignerArrange::align(t, refsOf({0, 1, 2}), DesignerArrange::Alignment(alignment)));
        QCOMPARE(rectsOf(t), expected);
        // Every aligned rectangle stays within the 12 mm band, so the height is unchanged.
        QCOMPARE(t.bands.at(0).heightMm, 12.0);

        // One element alone has nothing to line up with.
        ReportTemplate single = oneBand({label({10, 2, 20, 4}), label({40, 6, 10, 3})});
        // A single chosen element makes align return false and leaves both rectangles untouched.
        QVERIFY(!DesignerArrange::align(single, refsOf({1}), DesignerArrange::Alignment(alignment)));
        QCOMPARE(rectsOf(single), (QList<QRectF>{{10, 2, 20, 4}, {40, 6, 10, 3}}));
    }

    // Each row gives the starting rectangles, the chosen indexes in order, the command, whether it
    // acted, the rectangles after and the band height after. The band always starts at 6 mm.
    void sizeSpreadAndMove_data()
    {
        QTest::addColumn<QList<QRectF>>("elements");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("acted");
        QTest::addColumn<QList<QRectF>>("expected");
        QTest::addColumn<double>("bandHeight");
        // Band of 6 mm. The first element chosen gives the size.
        QTest::newRow("same width as the first chosen")
            << QList<QRectF>{{0, 0, 20, 4}, {30, 0, 10, 4}} << QList<int>{1, 0} << "width" << true
            << QList<QRectF>{{0, 0, 10, 4}, {30, 0, 10, 4}} << 6.0;
        // The second element's new bottom is 3 + 5 = 8, past the 6 mm band, so the band grows to
        // 8.
        QTest::newRow("same height grows the band")
            << QList<QRectF>{{0, 0, 10, 5}, {20, 3, 10, 2}} << QList<int>{0, 1} << "height" << true
            << QList<QRectF>{{0, 0, 10, 5}, {20, 3, 10, 5}} << 8.0;
        QTest::newRow("same size needs two") << QList<QRectF>{{0, 0, 10, 5}} << QList<int>{0} << "width" << false
                                             << QList<QRectF>{{0, 0, 10, 5}} << 6.0;
        // Outermost two stay, gaps come out equal whatever the order chosen.
        QTest::newRow("spread across") << QList<QRectF>{{0, 0, 10, 2}, {12, 0, 5, 2}, {40, 0, 10, 2}}
                                       << QList<int>{2, 0, 1} << "across" << true
                                       << QList<QRectF>{{0, 0, 10, 2}, {22.5, 0, 5, 2}, {40, 0, 10, 2}} << 6.0;
        // Between the bottom of the first (1) and the top of the last (5) there are 4 mm, less 1
        // for the middle, giving gaps of 1.5: y = 2.5.
        QTest::newRow("spread down") << QList<QRectF>{{0, 0, 10, 1}, {0, 1, 10, 1}, {0, 5, 10, 1}}
                                     << QList<int>{0, 1, 2} << "down" << true
                                     << QList<QRectF>{{0, 0, 10, 1}, {0, 2.5, 10, 1}, {0, 5, 10, 1}} << 6.0;
        QTest::newRow("spread needs three") << QList<QRectF>{{0, 0, 10, 1}, {0, 4, 10, 1}} << QList<int>{0, 1}
                                            << "down" << false << QList<QRectF>{{0, 0, 10, 1}, {0, 4, 10, 1}} << 6.0;
        // The step is (-2, -1). Element 0 would reach (-1, -0.5) and is clamped to (0, 0), while
        // element 1 moves the full step, so each element stops on its own.
        QTest::newRow("move stops at the band's edge")
            << QList<QRectF>{{1, 0.5, 10, 2}, {20, 3, 10, 2}} << QList<int>{0, 1} << "nudge" << true
            << QList<QRectF>{{0, 0, 10, 2}, {18, 2, 10, 2}} << 6.0;
        // Moving down 1.5 puts the bottom at 5.5 + 2 = 7.5, and the band grows to that.
        QTest::newRow("move past the bottom grows the band")
            << QList<QRectF>{{4, 4, 10, 2}} << QList<int>{0} << "nudge down" << true
            << QList<QRectF>{{4, 5.5, 10, 2}} << 7.5;
        QTest::newRow("move needs one") << QList<QRectF>{{4, 4, 10, 2}} << QList<int>{} << "nudge" << false
                                        << QList<QRectF>{{4, 4, 10, 2}} << 6.0;
    }

    void sizeSpreadAndMove()
    {
        QFETCH(QList<QRectF>, elements);
        QFETCH(QList<int>, chosen);
        QFETCH(QString, action);
        QFETCH(bool, acted);
        QFETCH(QList<QRectF>, expected);
        QFETCH(double, bandHeight);
        QList<ReportElement> list;
        for (const QRectF &r : elements)
            list.append(label(r));
        ReportTemplate t = oneBand(list, 6);
        const QList<DesignerElementRef> refs = refsOf(chosen);
        bool done = false;
        // The action text picks the command; each command reports whether it changed anything.
        if (action == "width")
            done = DesignerArrange::sameSize(t, refs, Qt::Horizontal);
        else if (action == "height")
            done = DesignerArrange::sameSize(t, refs, Qt::Vertical);
        else if (action == "across")
            done = DesignerArrange::distribute(t, refs, Qt::Horizontal);
        else if (action == "down")
            done = DesignerArrange::distribute(t, refs, Qt::Vertical);
        else if (action == "nudge")
            done = DesignerArrange::nudge(t, refs, QPointF(-2, -1));
        else if (action == "nudge down")
            done = DesignerArrange::nudge(t, refs, QPointF(0, 1.5));
        QCOMPARE(done, acted);
        QCOMPARE(rectsOf(t), expected);
        // The band height shows which commands grow the band to hold what they moved or resized.
        QCOMPARE(t.bands.at(0).heightMm, bandHeight);
    }

    void fontGrowsWithinBoundsOnTextsOnly()
    {
        ReportElement small = label({0, 0, 10, 4});
        small.font.pointSize = 6;
        ReportElement large = label({0, 4, 10, 4});
        large.font.pointSize = 94;
        ReportElement frame = label({0, 0, 20, 8});
        frame.kind = ReportElement::Kind::Rectangle;
        frame.font.pointSize = 9;
        ReportTemplate t = oneBand({small, large, frame});
        // Adding 4 gives 6 → 10 and 94 → 96, capped at 96. The rectangle's font is left at 9
        // because only text elements take the change.
        DesignerArrange::growFont(t, refsOf({0, 1, 2}), 4);
        QCOMPARE(t.bands.at(0).elements.at(0).font.pointSize, 10.0);
        QCOMPARE(t.bands.at(0).elements.at(1).font.pointSize, 96.0);
        QCOMPARE(t.bands.at(0).elements.at(2).font.pointSize, 9.0);
        // 10 − 8 would be 2, so it stops at the lower bound of 4.
        DesignerArrange::growFont(t, refsOf({0}), -8);
        QCOMPARE(t.bands.at(0).elements.at(0).font.pointSize, 4.0);
    }

    void clipboardCarriesTheElements()
    {
        ReportElement field = ofKind(ReportElement::Kind::Field, QStringLiteral("Itens"), QStringLiteral("Preco"), {});
        field.rectMm = {30, 1, 20, 4};
        field.format = QStringLiteral("#.##0,00");
        field.visibleWhen = QStringLiteral("Itens.Preco > 0");
        const ReportTemplate source = oneBand({label({0, 0, 20, 4}, QStringLiteral("Total")), field, label({0, 6, 5, 5})});
        // Elements 1 then 0 are copied; element 2 is not chosen and must not come back.
        const QByteArray bytes = DesignerClipboard::copy(source, refsOf({1, 0}));
        QVERIFY(!bytes.isEmpty());
        // In the order chosen, every property kept.
        QCOMPARE(DesignerClipboard::read(bytes),
                 (QList<ReportElement>{source.bands.at(0).elements.at(1), source.bands.at(0).elements.at(0)}));

        // An empty selection yields no bytes, and read answers an empty list for foreign or empty
        // bytes.
        QVERIFY(DesignerClipboard::copy(source, {}).isEmpty());
        QVERIFY(DesignerClipboard::read(QByteArray("not a template")).isEmpty());
        QVERIFY(DesignerClipboard::read({}).isEmpty());
    }

    // The band is given by index; the tests use {0, -1} for band 0. A default ref, or one past the
    // end, falls back to the first band shown.
    void pastedElementsGoIntoABand_data()
    {
        QTest::addColumn<DesignerBandRef>("band");
        QTest::addColumn<DesignerBandRef>("into");
        // Band 0 is the page footer, band 1 the title: the title is shown first.
        QTest::newRow("the band given") << DesignerBandRef{0, -1} << DesignerBandRef{0, -1};
        QTest::newRow("no band: the first shown") << DesignerBandRef{} << DesignerBandRef{1, -1};
        QTest::newRow("a band gone: the first shown") << DesignerBandRef{5, -1} << DesignerBandRef{1, -1};
    }

    void pastedElementsGoIntoABand()
    {
        QFETCH(DesignerBandRef, band);
        QFETCH(DesignerBandRef, into);
        // Band 0 is the page footer and already holds one element; band 1 is the empty title
        // appended below.
        ReportTemplate t = oneBand({label({0, 0, 10, 4})}, 6, ReportBand::Kind::PageFooter);
        ReportBand title;
        title.kind = ReportBand::Kind::Title;
        title.heightMm = 6;
        t.bands.append(title);
        const QList<ReportElement> pasted{label({2, 1, 10, 4}, QStringLiteral("a")),
                                          label({2, 4, 10, 2}, QStringLiteral("b"))};

        const QList<DesignerElementRef> added = DesignerClipboard::insert(t, band, pasted, QPointF(0.5, 0.5));
        // Pasted elements go after the existing ones: indexes 1 and 2 in the footer, 0 and 1 in
        // the empty title.
        const int before = into.band == 0 ? 1 : 0;
        QCOMPARE(added, (QList<DesignerElementRef>{{into, before}, {into, before + 1}}));
        const ReportBand *target = into.in(t);
        QCOMPARE(target->elements.at(before).text, QStringLiteral("a"));
        // The offset (0.5, 0.5) is added to each pasted rectangle: (2, 1) becomes (2.5, 1.5).
        QCOMPARE(target->elements.at(before).rectMm, QRectF(2.5, 1.5, 10, 4));
        // The lowest bottom is 4.5 + 2 = 6.5 mm, just past the 6 mm band.
        QCOMPARE(target->elements.at(before + 1).rectMm, QRectF(2.5, 4.5, 10, 2));
        QCOMPARE(target->heightMm, 6.5); // grown to hold the lowest
    }

    void pasteNeedsABandAndElements()
    {
        ReportTemplate empty;
        // Without any band, insert adds nothing and returns no refs.
        QVERIFY(DesignerClipboard::insert(empty, {}, {label({0, 0, 1, 1})}, {}).isEmpty());
        ReportTemplate t = oneBand({});
        // Without elements to paste, insert adds nothing and leaves the band empty.
        QVERIFY(DesignerClipboard::insert(t, {0, -1}, {}, {}).isEmpty());
        QVERIFY(t.bands.at(0).elements.isEmpty());
    }

    // Each element is paired with the text the designer shows in its place. Loja gives two rows,
    // Vazia none, and Falha throws. A failing field shows empty. An expression that fails shows
    // "=" and its text, while a bar code shows empty. Only a condition that evaluates to false
    // hides the element.
    void sampleText_data()
    {
        using K = ReportElement::Kind;
        QTest::addColumn<ReportElement>("element");
        QTest::addColumn<QString>("expected");
        const QString loja = QStringLiteral("Loja"), vazia = QStringLiteral("Vazia"), falha = QStringLiteral("Falha");
        ReportElement text = ofKind(K::Label, {}, {}, {});
        text.text = QStringLiteral("Total");
        QTest::newRow("label") << text << "Total";
        // The field takes nome from the first of Loja's two rows.
        QTest::newRow("field") << ofKind(K::Field, loja, "nome", {}) << "Bandeli";
        ReportElement money = ofKind(K::Field, loja, "valor", {});
        money.format = QStringLiteral("#.##0,00");
        // The format applies '.' grouping and ',' decimals: 1234.5 becomes "1.234,50".
        QTest::newRow("field with its format") << money << "1.234,50";
        // View names match regardless of case.
        QTest::newRow("field: view spelled in another case") << ofKind(K::Field, "LOJA", "nome", {}) << "Bandeli";
        // A missing column, an empty view, a view that throws and an unknown view all give empty
        // text rather than an error.
        QTest::newRow("field: no such column") << ofKind(K::Field, loja, "nada", {}) << QString();
        QTest::newRow("field: view without rows") << ofKind(K::Field, vazia, "nome", {}) << QString();
        QTest::newRow("field: view that does not run") << ofKind(K::Field, falha, "nome", {}) << QString();
        QTest::newRow("field: no such view") << ofKind(K::Field, "Outra", "nome", {}) << QString();
        // The document shown overrides the parameter's own value.
        QTest::newRow("expression") << ofKind(K::Expression, {}, {}, "Upper(Loja.nome) & ' / ' & @Pasta")
                                    << "BANDELI / Matriz";
        // The expression does not parse, so its source is shown after "=".
        QTest::newRow("expression that does not parse") << ofKind(K::Expression, {}, {}, "Upper(") << "=Upper(";
        // The expression parses but cannot be evaluated, so it is shown the same way as one that
        // does not parse.
        QTest::newRow("expression that cannot be worked out")
            << ofKind(K::Expression, {}, {}, "Loja.nome * 2") << "=Loja.nome * 2";
        // A bar code shows its field's value, or its expression's result when there is no field.
        QTest::newRow("bar code of a field") << ofKind(K::Barcode, loja, "nome", {}) << "Bandeli";
        QTest::newRow("bar code of an expression") << ofKind(K::Barcode, {}, {}, "Loja.nome & '1'") << "Bandeli1";
        // Where an expression would show "=…", a bar code shows nothing.
        QTest::newRow("bar code that does not parse: empty") << ofKind(K::Barcode, {}, {}, "Upper(") << QString();
        QTest::newRow("bar code that cannot be worked out: empty")
            << ofKind(K::Barcode, {}, {}, "Loja.nome * 2") << QString();
        QTest::newRow("a frame shows nothing") << ofKind(K::Rectangle, {}, {}, {}) << QString();

        // A condition false for the document shown empties the element, as on paper.
        ReportElement shown = ofKind(K::Field, loja, "nome", {});
        // @Pasta reads the override "Matriz", so this condition is true.
        shown.visibleWhen = QStringLiteral("@Pasta = 'Matriz'");
        QTest::newRow("condition true") << shown << "Bandeli";
        // 1234.5 < 0 is false, so the field is emptied.
        shown.visibleWhen = QStringLiteral("Loja.valor < 0");
        QTest::newRow("condition false") << shown << QString();
        // Blank, unparseable and unevaluable conditions all leave the element shown.
        shown.visibleWhen = QStringLiteral("   ");
        QTest::newRow("blank condition") << shown << "Bandeli";
        shown.visibleWhen = QStringLiteral("Loja.nome >");
        QTest::newRow("condition that does not parse: shown") << shown << "Bandeli";
        shown.visibleWhen = QStringLiteral("Loja.nome * 2 > 0");
        QTest::newRow("condition that cannot be worked out: shown") << shown << "Bandeli";
        ReportElement hiddenLabel = text;
        hiddenLabel.visibleWhen = QStringLiteral("@Pasta = 'Outra'");
        // Labels have no data, yet they obey their condition like any other element.
        QTest::newRow("condition hides a label too") << hiddenLabel << QString();
    }

    void sampleText()
    {
        QFETCH(ReportElement, element);
        QFETCH(QString, expected);
        ReportTemplate report;
        // The parameter is declared as Pasta, with its own default value, and the override below
        // is keyed "pasta" and still wins.
        report.parameters = {{QStringLiteral("Pasta"), ReportParameter::Type::Text, QStringLiteral("Bandeli")}};
        // The runner is called with a view's index in dataViews; their SQL text plays no part
        // here.
        report.dataViews = {{QStringLiteral("Loja"), QStringLiteral("Select 1"), {}},
                            {QStringLiteral("Vazia"), QStringLiteral("Select 2"), {}},
                            {QStringLiteral("Falha"), QStringLiteral("Select 3"), {}}};
        // View 0 has rows, view 1 has none, and any other index throws AppError, which text()
        // absorbs into an empty result.
        DesignerSamples samples([](int view) -> ResultSet {
            switch (view) {
            case 0:
                return ResultSet({QStringLiteral("nome"), QStringLiteral("valor")},
                                 {{QStringLiteral("Bandeli"), 1234.5}, {QStringLiteral("segunda"), 1.0}});
            case 1:
                return ResultSet({QStringLiteral("nome")}, {});
            default:
                throw AppError(QStringLiteral("a visão não roda"));
            }
        });
        // Overrides replace a parameter's value for the document shown; the key's case differs
        // from the parameter's name.
        const QHash<QString, QVariant> overrides{{QStringLiteral("pasta"), QStringLiteral("Matriz")}};
        QCOMPARE(samples.text(report, overrides, element), expected);
    }

    void sampleRowsRunOnceUntilCleared()
    {
        ReportTemplate report;
        report.dataViews = {{QStringLiteral("Loja"), QStringLiteral("Select 1"), {}},
                            {QStringLiteral("Falha"), QStringLiteral("Select 2"), {}}};
        QList<int> runs;
        QString nome = QStringLiteral("Bandeli");
        // The runner records each index it is asked for and reads nome by reference, so a changed
        // name shows whether rows were run again.
        DesignerSamples samples([&](int view) -> ResultSet {
            runs.append(view);
            if (view == 1)
                throw AppError(QStringLiteral("a visão não roda"));
            return ResultSet({QStringLiteral("nome")}, QList<QVariantList>{QVariantList{nome}});
        });
        const ReportElement field = ofKind(ReportElement::Kind::Field, QStringLiteral("Loja"), QStringLiteral("nome"), {});
        const ReportElement failing = ofKind(ReportElement::Kind::Field, QStringLiteral("Falha"), QStringLiteral("nome"), {});
        QCOMPARE(samples.text(report, {}, field), QStringLiteral("Bandeli"));
        // The second call is served from the cached rows; runs still holds one 0.
        QCOMPARE(samples.text(report, {}, field), QStringLiteral("Bandeli"));
        QCOMPARE(samples.text(report, {}, failing), QString());
        // The failure is cached as well.
        QCOMPARE(samples.text(report, {}, failing), QString()); // a view that failed is not run again
        // One run per view across four calls.
        QCOMPARE(runs, (QList<int>{0, 1}));

        // The changed name appears only because clear drops the cache; each view then runs once
        // more on demand.
        nome = QStringLiteral("Matriz");
        samples.clear();
        QCOMPARE(samples.text(report, {}, field), QStringLiteral("Matriz"));
        QCOMPARE(samples.text(report, {}, failing), QString());
        QCOMPARE(runs, (QList<int>{0, 1, 0, 1}));
    }
};

QTEST_GUILESS_MAIN(TestDesignerEditing)
#include "tst_designer_editing.moc"
