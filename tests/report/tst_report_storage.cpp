// The stored form of templates: what is saved comes back the same, the
// shipped templates load, and every kind of bad stored form is refused
// with its reason.

#include "report/Report.h"
#include "report/ShippedTemplates.h"
#include "report/TemplateStorage.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {
// Reads a fixture by name from the directory given by an environment variable; qFatal stops the
// whole run when the file cannot be opened, so a missing fixture is never read as empty input.
QByteArray fixture(const QString &name)
{
    QFile file(qEnvironmentVariable("BANDELI_TEST_DATA") + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Builds a real PNG in memory from a 4 by 2 red image, so the image element carries bytes that
// decode; the "image" row of templateThatDoesNotPrepare swaps exactly these bytes for text to get
// the opposite case.
QByteArray tinyPng()
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A template that uses every part of the model with values other than the
// defaults, so a field that is not saved or not read back shows.
ReportTemplate everything()
{
    ReportTemplate t;
    // The double quote and the non-ASCII letters check that quoting and encoding survive the round
    // trip.
    t.name = QStringLiteral("Tudo \"junto\" ção");
    t.page.paper = QStringLiteral("Custom");
    t.page.orientation = PageSetup::Orientation::Landscape;
    // Fractional sizes catch a width, height or margin that is saved or read as a whole number.
    t.page.widthMm = 100.5;
    t.page.heightMm = 150.25;
    t.page.marginsMm = QMarginsF(1, 2, 3, 4.5);
    t.printer = {QStringLiteral("Caixa 2"), 3, true};
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, so a read that
    // passed numbers through a double would give back 9007199254740992 and fail the equality
    // check; the last parameter's default is null and has to come back null.
    t.parameters = {{QStringLiteral("Texto"), ReportParameter::Type::Text, QStringLiteral("a'b")},
                    {QStringLiteral("Flag"), ReportParameter::Type::Boolean, true},
                    {QStringLiteral("Numero"), ReportParameter::Type::Integer, qlonglong(9007199254740993LL)},
                    {QStringLiteral("Dia"), ReportParameter::Type::Date, QDate(2026, 2, 28)},
                    {QStringLiteral("Vazio"), ReportParameter::Type::Integer, QVariant()}};
    // Cab reads the Numero parameter, and Det names Cab in its third member and reads Cab.Um, so
    // preparing the template must resolve a parameter placeholder and a master-field placeholder;
    // the "placeholder" and "view" rows of templateThatDoesNotPrepare break these links.
    t.dataViews = {{QStringLiteral("Cab"), QStringLiteral("Select 1 As Um Where :Numero = 1"), QString()},
                   {QStringLiteral("Det"), QStringLiteral("Select :Cab.Um As X"), QStringLiteral("Cab")}};

    ReportElement label;
    label.kind = ReportElement::Kind::Label;
    label.rectMm = QRectF(1.25, 2, 30, 4);
    label.text = QStringLiteral("Olá");
    label.font = {QStringLiteral("DejaVu Serif"), 10.5, 600, true};
    label.align = ReportElement::Align::Right;
    label.wordWrap = true;
    label.color = QColor(10, 20, 30);
    label.visibleWhen = QStringLiteral("@Flag");
    // Two sides here and all four on the image give the stored form both a partial and a full set
    // of borders to keep.
    label.borders = ReportElement::Side::Left | ReportElement::Side::Bottom;
    label.name = QStringLiteral("Saudação");
    ReportElement field;
    field.kind = ReportElement::Kind::Field;
    field.dataView = QStringLiteral("Det");
    field.column = QStringLiteral("X");
    field.format = QStringLiteral("money");
    field.align = ReportElement::Align::Center;
    ReportElement expression;
    expression.kind = ReportElement::Kind::Expression;
    expression.expression = QStringLiteral("'Página ' & PageNo()");
    ReportElement line;
    line.kind = ReportElement::Kind::Line;
    line.rectMm = QRectF(0, 5, 50, 0);
    line.penWidthMm = 0.5;
    ReportElement rect;
    rect.kind = ReportElement::Kind::Rectangle;
    rect.rectMm = QRectF(0, 0, 10, 10);
    ReportElement image;
    image.kind = ReportElement::Kind::Image;
    image.rectMm = QRectF(0, 0, 8, 4);
    image.imageData = tinyPng();
    image.borders = {ReportElement::Side::Left, ReportElement::Side::Top, ReportElement::Side::Right,
                     ReportElement::Side::Bottom};
    // This element has no imageData; its picture comes from the Cab.Um column, so it is an image
    // bound to data rather than an embedded one.
    ReportElement fieldImage;
    fieldImage.kind = ReportElement::Kind::Image;
    fieldImage.dataView = QStringLiteral("Cab");
    fieldImage.column = QStringLiteral("Um");

    ReportBand header{ReportBand::Kind::PageHeader, 12, QString(), {label, line, rect, image}, {}, {},
                      QStringLiteral("Cabeçalho da loja")};
    ReportBand child{ReportBand::Kind::Detail, 4, QStringLiteral("Det"), {field}, {}, {}, {}};
    // The Det band sits among the Cab band's children, so the stored form has to nest bands as
    // well as list them.
    ReportBand detail{ReportBand::Kind::Detail, 5, QStringLiteral("Cab"), {fieldImage}, {child}, {}, {}};
    ReportBand footer{ReportBand::Kind::PageFooter, 6, QString(), {expression}, {}, {}, {}};
    ReportElement qr;
    qr.kind = ReportElement::Kind::Barcode;
    qr.rectMm = QRectF(0, 0, 20, 20);
    qr.symbology = QStringLiteral("qr");
    // The content mixes text with a parameter; the "barcode" row clears this expression, which
    // leaves the element with neither a column nor an expression.
    qr.expression = QStringLiteral("'Nº ' & @Numero");
    qr.showText = true;
    ReportElement ean;
    ean.kind = ReportElement::Kind::Barcode;
    ean.rectMm = QRectF(0, 0, 40, 12);
    ean.symbology = QStringLiteral("ean13");
    ean.dataView = QStringLiteral("Cab");
    ean.column = QStringLiteral("Um");
    // The twelve-zero pattern pads the column value to twelve digits, the same way the "leading
    // zeros" row of the value tests pads 42 to six.
    ean.format = QStringLiteral("000000000000");

    // A band with zero height and no elements must still come back, or the equality check in the
    // first test fails.
    ReportBand title{ReportBand::Kind::Title, 0, QString(), {}, {}, {}, {}};
    ReportBand summary{ReportBand::Kind::Summary, 3, QString(), {qr, ean}, {}, {}, {}};
    // This order fixes the indexes that templateThatDoesNotPrepare edits: 0 is the page header
    // (label at elements[0], image at elements[3]), 2 is the Cab detail with Det as children[0],
    // and 3 is the summary whose elements[0] is the QR code.
    t.bands = {header, title, detail, summary, footer};
    return t;
}
}

// Qt Test runs each private slot as one test, and a slot whose name ends in _data supplies the
// rows that QFETCH reads in the slot of the same name.
class TestReportStorage : public QObject {
    Q_OBJECT
private slots:
    void savedTemplateLoadsAsTheSameModel()
    {
        const ReportTemplate original = everything();
        const QByteArray stored = TemplateStorage::write(original);
        ReportTemplate loaded;
        QString error;
        // QVERIFY2 prints the reader's error text when the read fails, so a failing row shows why
        // it failed.
        QVERIFY2(TemplateStorage::read(stored, &loaded, &error), qPrintable(error));
        // The comparison covers every field that everything() sets, so a field that write drops or
        // read ignores fails here.
        QVERIFY(loaded == original);
        // Saving what was loaded gives the same bytes: nothing drifts.
        QCOMPARE(TemplateStorage::write(loaded), stored);
        // And it prepares: every name in it holds together.
        Report report;
        // setDefinition resolves the views, parameters and placeholders between parts, which the
        // equality check above does not look at.
        QVERIFY2(report.setDefinition(loaded, &error), qPrintable(error));
    }

    void shippedTemplatesLoad_data()
    {
        QTest::addColumn<QString>("code");
        // There is one data row per shipped template code, named by that code, so a failure names
        // the template.
        for (const QString &code : ShippedTemplates::codes())
            QTest::newRow(qPrintable(code)) << code;
    }
    void shippedTemplatesLoad()
    {
        QFETCH(QString, code);
        Report report;
        QString error;
        QVERIFY2(report.loadFromBytes(ShippedTemplates::bytes(code), &error), qPrintable(error));
        // Every shipped template must declare these two parameters, whatever else it holds.
        QVERIFY(report.hasParameter(QStringLiteral("Ordem_Registro")));
        QVERIFY(report.hasParameter(QStringLiteral("Reimpressao")));
        ReportTemplate again;
        // Writing the loaded report and reading it back must give the same definition, so no
        // shipped template holds anything that the writer loses.
        QVERIFY(TemplateStorage::read(report.toBytes(), &again, &error));
        QVERIFY(again == report.definition());
    }

    // A template saved before borders existed has none and saves back byte
    // for byte: nothing is added to a template that does not use them.
    void templateSavedBeforeBordersKeepsItsBytes()
    {
        // The fixture is compared byte for byte after a write, so any key, ordering or spacing
        // that the writer adds or changes fails the last check.
        const QByteArray stored = fixture(QStringLiteral("saved-before-borders.json"));
        ReportTemplate loaded;
        QString error;
        QVERIFY2(TemplateStorage::read(stored, &loaded, &error), qPrintable(error));
        QVERIFY(!loaded.bands.isEmpty());
        for (const ReportBand &band : std::as_const(loaded.bands))
            for (const ReportElement &element : band.elements)
                QCOMPARE(element.borders, ReportElement::Borders());
        QCOMPARE(TemplateStorage::write(loaded), stored);
    }

    void badStoredForm_data()
    {
        // Each row pairs raw bytes with a piece of the expected message; badStoredForm only checks
        // that the message contains it, so a short reason such as "base64" matches a longer
        // message.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("another program's binary form") << fixture(QStringLiteral("not-ours.bin"))
                                                       << QStringLiteral("não é um modelo de relatório do Bandeli");
        // Every fuzzer's first input.
        QTest::newRow("nothing at all") << QByteArray() << QStringLiteral("não é um modelo de relatório do Bandeli");
        QTest::newRow("JSON of something else") << QByteArray(R"({"format": "other", "version": 1})")
                                                << QStringLiteral("não é um modelo de relatório do Bandeli");
        QTest::newRow("cut short") << fixture(QStringLiteral("cut-short.json")) << QStringLiteral("danificado");
        // The fixture declares version 7, and the message must name both the version it found and
        // the highest readable one, 1.
        QTest::newRow("newer version") << fixture(QStringLiteral("newer-version.json"))
                                       << QStringLiteral("versão 7 do formato; este programa lê até a versão 1");
        // The format marker is right but the version is missing, and the load must still fail.
        QTest::newRow("no version") << QByteArray(R"({"format": "bandeli-report-template"})")
                                    << QStringLiteral("versão válida");
        // The reason carries a path, here the second element of the first band, so the message
        // points at the faulty part.
        QTest::newRow("unknown element kind") << fixture(QStringLiteral("unknown-element.json"))
                                              << QStringLiteral("bands[0].elements[1]: tipo de elemento desconhecido \"chart\"");
        QTest::newRow("image not base64") << fixture(QStringLiteral("image-not-base64.json"))
                                          << QStringLiteral("base64");
        // This row and the ones after it build a minimal template with one band and one element
        // that is valid except for the field under test.
        QTest::newRow("font weight off the scale")
            << QByteArray(R"({"format":"bandeli-report-template","version":1,"bands":[{"kind":"title","elements":[{"kind":"label","font":{"weight":1000}}]}]})")
            << QStringLiteral("peso de fonte");
        // Builds a template whose only element is a label with the given JSON text as its borders
        // value; the tail closes the element, the elements list, the band, the bands list and the
        // root object.
        const auto withBorders = [](const char *value) {
            return QByteArray(R"({"format":"bandeli-report-template","version":1,"bands":[{"kind":"title","elements":[{"kind":"label","borders":)")
                + value + "}]}]}";
        };
        QTest::newRow("borders not a list") << withBorders(R"("all")") << QStringLiteral("\"borders\" deve ser uma lista");
        QTest::newRow("border side not a text") << withBorders("[1]") << QStringLiteral("lista de lados (left, top, right, bottom)");
        QTest::newRow("unknown border side") << withBorders(R"(["left","middle"])")
                                             << QStringLiteral("bands[0].elements[0]: lado de borda desconhecido \"middle\"");
        // A side named twice is refused rather than merged into one.
        QTest::newRow("border side twice") << withBorders(R"(["top","top"])") << QStringLiteral("lado de borda \"top\" repetido");
        QTest::newRow("unknown kind of bar code")
            << QByteArray(R"({"format":"bandeli-report-template","version":1,"bands":[{"kind":"title","elements":[{"kind":"barcode","symbology":"pdf417","expression":"1"}]}]})")
            << QStringLiteral("bands[0].elements[0]: tipo de código de barras desconhecido \"pdf417\"");
        // The two 60 mm margins together take 120 mm, more than the 105 mm short side of an A6
        // sheet, which leaves no room to print.
        QTest::newRow("margins eat the page")
            << QByteArray(R"({"format":"bandeli-report-template","version":1,"page":{"paper":"A6","marginsMm":[60,1,60,1]}})")
            << QStringLiteral("margens");
    }
    void badStoredForm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Report report;
        // The fresh report's definition is taken before the load, so the last check can tell
        // whether a failed load changed any part of it.
        const ReportTemplate before = report.definition();
        QString error;
        QVERIFY(!report.loadFromBytes(bytes, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(report.definition() == before); // a failed load leaves the report as it was
    }

    // Templates that read well but do not hold together are refused when
    // they load, not half-way through a print.
    void templateThatDoesNotPrepare_data()
    {
        // Each row names one change to everything() and a piece of the expected reason; every
        // changed template still writes and reads as a stored form, so the refusal has to come
        // from preparing it.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("image that does not decode") << QStringLiteral("image") << QStringLiteral("a imagem não pôde ser lida");
        QTest::newRow("expression that does not parse") << QStringLiteral("syntax") << QStringLiteral("falta \")\"");
        QTest::newRow("expression with unknown parameter") << QStringLiteral("parameter") << QStringLiteral("\"@Nada\" não é parâmetro");
        QTest::newRow("view placeholder of no parameter") << QStringLiteral("placeholder") << QStringLiteral("\":Nada\"");
        QTest::newRow("detail over a missing view") << QStringLiteral("view") << QStringLiteral("\"Sumiu\"");
        QTest::newRow("unknown format") << QStringLiteral("format") << QStringLiteral("formato desconhecido \"euro\"");
        QTest::newRow("bar code without data") << QStringLiteral("barcode") << QStringLiteral("precisa de um campo ou de uma expressão");
    }
    void templateThatDoesNotPrepare()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        ReportTemplate t = everything();
        // This is the page header's label; the syntax and parameter rows change its visibleWhen.
        ReportElement &label = t.bands[0].elements[0];
        // Each branch breaks one link that everything() keeps whole: an image that does not
        // decode, an unclosed call, an undeclared parameter, a placeholder with no parameter, a
        // detail over a view that does not exist, an unknown format, and a bar code with nothing
        // to encode.
        if (change == QLatin1String("image"))
            t.bands[0].elements[3].imageData = "certainly not an image";
        else if (change == QLatin1String("syntax"))
            label.visibleWhen = QStringLiteral("If(@Flag, 1, 2");
        else if (change == QLatin1String("parameter"))
            label.visibleWhen = QStringLiteral("@Nada");
        else if (change == QLatin1String("placeholder"))
            t.dataViews[0].sql = QStringLiteral("Select :Nada");
        else if (change == QLatin1String("view"))
            t.bands[2].dataView = QStringLiteral("Sumiu");
        else if (change == QLatin1String("format"))
            t.bands[2].children[0].elements[0].format = QStringLiteral("euro");
        else if (change == QLatin1String("barcode"))
            t.bands[3].elements[0].expression.clear();
        Report report;
        QString error;
        // The template goes through TemplateStorage::write and then loadFromBytes, the same path a
        // saved file takes, so the check must happen at load time.
        QVERIFY(!report.loadFromBytes(TemplateStorage::write(t), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestReportStorage)
#include "tst_report_storage.moc"
