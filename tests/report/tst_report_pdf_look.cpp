// The shipped templates' PDFs look as they always have: each page, drawn
// at 100 dpi by poppler, matches the reference image kept in data/look
// (made from the same documents by the PDF writer the program used
// before) up to antialiasing at the edges of glyphs and lines.
//
// With BANDELI_LOOK_REFERENCE_OUT set to a folder, the pages are written
// there instead of compared: how the reference images are made.

#include "PdfText.h"
#include "StoreFixture.h"

#include "report/PdfOutput.h"
#include "report/Report.h"
#include "report/ReportTemplate.h"
#include "util/Log.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

namespace {
// A fixed print time makes the date and time drawn on each page identical to those in the
// reference images. With the current time, the pixels of those fields would differ on every run.
const QDateTime printTime(QDate(2026, 12, 12), QTime(10, 15, 2, 123));

// A page's pixels may differ where edges are antialiased: a glyph placed a
// fraction of a pixel apart shades its edge pixels differently. A pixel
// counts as changed past that when it differs by more than half the scale.
constexpr int changedLevel = 128;
// At most one pixel in a thousand may be changed. For example, a page of 1,000,000 pixels passes
// with up to 1,000 changed pixels.
constexpr double changedShareAllowed = 0.001;
}

// Each row renders one shipped template against the same filled store, rasterises it with
// pdftoppm, and compares it with the reference images pixel by pixel. Each row also checks that
// the PDF still carries extractable text and fully embedded fonts.
class TestReportPdfLook : public QObject {
    Q_OBJECT

    // Documents for all three templates on one store, with accents, long
    // descriptions that wrap and amounts of every width.
    void fillStore(StoreFixture &store)
    {
        // This is sale 4711, whose document number is 90817. The fractional quantity 1.5, the 1000
        // × 0.35 line and the long screw description exercise number formatting and wrapping. The
        // last line carries the flag that the print tests use for a line left off the receipt.
        store.addSale(4711, 90817,
                      {{QStringLiteral("Café torrado e moído 500g tradicional"), 2, 18.90},
                       {QStringLiteral("Pão de queijo congelado"), 1.5, 32.4},
                       {QStringLiteral("Açúcar cristal 5kg"), 10, 21.99},
                       {QStringLiteral("Parafuso sextavado galvanizado 3/8 x 2 polegadas com porca e arruela"), 1000, 0.35},
                       {QStringLiteral("Linha excluída"), 1, 1, true}});
        // Ties service order number 555 to movement 4711, so template 2_1 printed for registro 555
        // finds this sale.
        DemoStore::insertRow(store.conexao, QStringLiteral("M7_Real..Movimento_Ordem_Servico"),
                             {{QStringLiteral("Ordem"), 1}, {QStringLiteral("Ordem_Movimento"), 4711}, {QStringLiteral("Numero"), 555}});

        // An open order 800 with sequence 3300; the order slip prints 3300 as its number.
        DemoStore::Document order = DemoStore::Document::openOrder(800, printTime);
        order.Sequencia = 3300;
        DemoStore::addDocument(store.conexao, order);
        // The two lines of order 800; the product rows below refer to them as 800001 and 800002.
        store.addLines(800, {{QStringLiteral("Pão francês"), 10, 0.8}, {QStringLiteral("Leite integral"), 2, 4.5}});
        // A record of template 1_2 printed for order 800. The order slip compares its product rows
        // against this record.
        DemoStore::insertRow(store.conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                             {{QStringLiteral("Guia"), 2}, {QStringLiteral("Ordem_Filial"), 1}, {QStringLiteral("Template_Tipo"), QStringLiteral("1_2")},
                              {QStringLiteral("Ordem_Usuario"), 1}, {QStringLiteral("Ordem_Registro"), 800}, {QStringLiteral("Quantidade"), 1},
                              {QStringLiteral("Versao"), QStringLiteral("1.1.0.0")}});
        // Reads back the key the insert gave the record so the product rows can point at it. The
        // query has no filter and takes row 0, so it relies on this being the only record in the
        // table.
        const qint64 entry = store.conexao.query(QStringLiteral("Select Ordem From VX_Principal..VX_Bandeli_Registros"))
                                 .value(0, QStringLiteral("Ordem")).toLongLong();
        DemoStore::insertRow(store.conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros_Produtos"),
                             {{QStringLiteral("Ordem_Bandeli"), entry}, {QStringLiteral("Ordem_Movimento_Prod_Serv"), 800001},
                              {QStringLiteral("Ordem_Operador"), 1}, {QStringLiteral("Impresso"), printTime.addSecs(-600)}});
        DemoStore::insertRow(store.conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros_Produtos"),
                             {{QStringLiteral("Ordem_Bandeli"), entry}, {QStringLiteral("Ordem_Movimento_Prod_Serv"), 800002},
                              {QStringLiteral("Ordem_Operador"), 1}});
    }

    // The reference images are named <stem>-<page>.png, in the form pdftoppm writes them.
    static QString referenceFolder() { return qEnvironmentVariable("BANDELI_TEST_DATA") + QStringLiteral("/look"); }

private slots:
    // Logging is switched off once for the whole run, before any row executes.
    void initTestCase() { setLogEnabled(false); }

    // The receipt appears twice because a reprint adds its mark and so changes the page's look.
    // The other templates are checked on a first print only.
    void pagesMatchTheReference_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<bool>("reimpressao");
        QTest::newRow("sale receipt") << "1_1" << "4711" << false;
        QTest::newRow("sale receipt, reprint") << "1_1" << "4711" << true;
        QTest::newRow("order slip") << "1_2" << "800" << false;
        QTest::newRow("service order") << "2_1" << "555" << false;
    }
    // The PDF is rendered, rasterised into the store's folder, and compared page by page with
    // references of the same stem. With BANDELI_LOOK_REFERENCE_OUT set, the images go to that
    // folder instead and the row is skipped before any comparison.
    void pagesMatchTheReference()
    {
        QFETCH(QString, code);
        QFETCH(QString, registro);
        QFETCH(bool, reimpressao);
        if (!PdfText::available() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            QSKIP("poppler-utils (pdftoppm) not installed");
        StoreFixture store;
        fillStore(store);
        Report report;
        QString error;
        // The && short-circuits: a failed load stops before the parameters are set, and error
        // holds the message of the first step that failed.
        QVERIFY2(report.loadFromBytes(ShippedTemplates::bytes(code), &error)
                     && report.setParameter(QStringLiteral("Ordem_Registro"), registro, &error)
                     && report.setParameter(QStringLiteral("Reimpressao"), reimpressao, &error),
                 qPrintable(error));
        const QString pdf = store.path(QStringLiteral("look.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The render uses the fixed printTime so the dates match the references, and PdfOutput is
        // the writer whose look is under test.
        file.write(PdfOutput::toBytes(report.render(&store.conexao, printTime)));
        file.close();

        // The stem is, for example, "1_1-reprint". pdftoppm appends the page number to the prefix,
        // giving names such as "1_1-reprint-1.png".
        const QString stem = code + (reimpressao ? QStringLiteral("-reprint") : QStringLiteral("-print"));
        const QString writeTo = qEnvironmentVariable("BANDELI_LOOK_REFERENCE_OUT");
        const QString prefix = writeTo.isEmpty() ? store.path(stem) : QDir(writeTo).filePath(stem);
        // Pages are rendered at 100 dpi, in gray, as PNG. This matches how the references were
        // made, so the image sizes agree.
        PdfText::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-gray"),
                                                  QStringLiteral("-png"), pdf, prefix});
        // In writing mode the PDF is also copied next to its images, and the row ends here without
        // comparing anything.
        if (!writeTo.isEmpty()) {
            QFile::copy(pdf, prefix + QStringLiteral(".pdf"));
            QSKIP("reference images written");
        }

        // QDir::Name sorting keeps pages in order. The pattern includes the stem, so print and
        // reprint images never mix.
        const QStringList references = QDir(referenceFolder()).entryList({stem + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
        QVERIFY(!references.isEmpty());
        // The page count must match the references before any page is compared, so an extra or
        // missing page fails here.
        QCOMPARE(QDir(store.path(QString())).entryList({stem + QStringLiteral("-*.png")}, QDir::Files).size(), references.size());
        for (const QString &name : references) {
            // Both images are converted to 8-bit grayscale so each pixel is one byte and the scan
            // lines can be compared directly.
            const QImage expected = QImage(QDir(referenceFolder()).filePath(name)).convertToFormat(QImage::Format_Grayscale8);
            const QImage actual = QImage(store.path(name)).convertToFormat(QImage::Format_Grayscale8);
            // The sizes must agree before the scan-line walk; otherwise the loop would read past
            // the end of the smaller image.
            QCOMPARE(actual.size(), expected.size());
            qint64 changed = 0;
            qint64 inked = 0;
            for (int y = 0; y < expected.height(); ++y) {
                const uchar *e = expected.constScanLine(y);
                const uchar *a = actual.constScanLine(y);
                for (int x = 0; x < expected.width(); ++x) {
                    // A pixel counts as changed only if it moves by more than 128 levels. For
                    // example, 255 against 100 (a difference of 155) counts, but 255 against 140
                    // (a difference of 115) is an antialiasing shade and does not.
                    changed += qAbs(int(e[x]) - int(a[x])) > changedLevel;
                    // Dark pixels in the reference are counted so that a blank reference cannot
                    // pass against a blank output.
                    inked += e[x] < 128;
                }
            }
            // The product is widened to 64 bits before multiplying, so large pages cannot overflow
            // an int.
            const qint64 pixels = qint64(expected.width()) * expected.height();
            QVERIFY2(inked > 0, qPrintable(name));
            QVERIFY2(double(changed) <= changedShareAllowed * double(pixels),
                     qPrintable(QStringLiteral("%1: %2 of %3 pixels changed").arg(name).arg(changed).arg(pixels)));
        }
        // The text is still text, in fonts embedded with their character maps.
        QVERIFY(PdfText::text(pdf).contains(code == QLatin1String("2_1") ? QStringLiteral("555") : registro == QLatin1String("800") ? QStringLiteral("3300") : QStringLiteral("90817")));
        // pdffonts prints a title line and a line of dashes before the fonts; mid(2) drops them.
        const QStringList fonts = PdfText::run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!fonts.isEmpty());
        for (const QString &font : fonts) {
            // name type... encoding emb sub uni object generation
            const QStringList fields = font.split(u' ', Qt::SkipEmptyParts);
            // Fields are counted from the end because a font name or type can contain spaces. From
            // the right they are generation, object, uni, sub and emb, so size-5 is "emb" and
            // size-3 is "uni", and both must be "yes".
            QVERIFY2(fields.size() >= 6 && fields.at(fields.size() - 5) == QLatin1String("yes")
                         && fields.at(fields.size() - 3) == QLatin1String("yes"),
                     qPrintable(font));
        }
    }

    // A font handed to Qt as bytes has no file that cairo could embed; the
    // document is still written, in that font, by Qt's own writer.
    void fontWithoutFileIsStillEmbedded()
    {
        // The font's bytes are read from the system's Wine font folder; if that file is absent,
        // the test is skipped.
        QFile file(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
        if (!file.open(QIODevice::ReadOnly) || !PdfText::available())
            QSKIP("fonts-wine or poppler-utils not installed");
        // The font is registered from memory, so no font file exists. If the load fails, the
        // returned id yields an empty family list and the next check fails.
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFontFromData(file.readAll()));
        QVERIFY(!families.isEmpty());
        ReportTemplate t;
        t.page.paper = QStringLiteral("A4");
        t.page.marginsMm = QMarginsF(5, 5, 5, 5);
        ReportElement label;
        label.rectMm = QRectF(0, 0, 80, 8);
        label.text = QStringLiteral("Cupom em Tahoma");
        label.font.family = families.first();
        // A single 20 mm title band holding the one label; the aggregate follows the field order
        // of ReportBand.
        t.bands.append({ReportBand::Kind::Title, 20, QString(), {label}, {}, {}, {}});
        Report report;
        QString error;
        QVERIFY2(report.setDefinition(t, &error), qPrintable(error));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("tahoma.pdf"));
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // No connection is passed because the template has no data views to query.
        out.write(PdfOutput::toBytes(report.render(nullptr, printTime)));
        out.close();
        QVERIFY(PdfText::text(pdf).contains(QStringLiteral("Cupom em Tahoma")));
        const QString fonts = PdfText::run(QStringLiteral("pdffonts"), {pdf});
        // The family must appear among the embedded fonts and DejaVu must not, which shows the
        // text was not set in a fallback font.
        QVERIFY2(fonts.contains(families.first(), Qt::CaseInsensitive) && !fonts.contains(QStringLiteral("DejaVu")),
                 qPrintable(fonts));
    }
};

// This main creates an application object that can load fonts and render images, as both tests
// need.
QTEST_MAIN(TestReportPdfLook)
#include "tst_report_pdf_look.moc"
