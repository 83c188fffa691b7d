// The print routine end to end on an embedded store: stored templates
// printed as PDF, previewed, refused with their reasons.

#include "PdfText.h"
#include "StoreFixture.h"

#include "report/Barcode.h"
#include "report/DocumentPainter.h"
#include "report/FontSpec.h"
#include "report/GlyphPdf.h"
#include "report/ShippedTemplates.h"
#include "report/PdfOutput.h"
#include "report/preview/PreviewWindow.h"
#include "report/PrintRoutine.h"
#include "report/devices/PrinterDevices.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/devices/TDMrb.h"
#include "report/TemplateStorage.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTest>
#include <QtMath>

#include <utility>

namespace {
// Fixed to the millisecond. m_clock hands the same time to the routine, so PDF file names can be
// predicted exactly.
const QDateTime printTime(QDate(2026, 12, 12), QTime(10, 15, 2, 123));

// Returns names only, not paths. A folder that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// Encodes a solid-colour image as PNG bytes in memory, the form an image element stores.
QByteArray pngOf(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returns an empty string when the tool is not on the search path, which the tests use to decide
// whether to skip.
QString toolPath(const char *name) { return QStandardPaths::findExecutable(QLatin1String(name)); }

// The receipt with a summary that ends in two codes of the sale's number.
ReportTemplate receiptWithCodes(const QString &linear, const QString &linearData, const QString &qrData)
{
    // Built from the shipped receipt read through TemplateStorage. A shipped template that fails
    // to read ends the run at once with qFatal.
    ReportTemplate receipt;
    QString error;
    if (!TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &receipt, &error))
        qFatal("%s", qPrintable(error));
    for (ReportBand &band : receipt.bands) {
        if (band.kind != ReportBand::Kind::Summary)
            continue;
        ReportElement bars;
        bars.kind = ReportElement::Kind::Barcode;
        bars.symbology = linear;
        bars.expression = linearData;
        bars.showText = true;
        // The linear code is 66 × 14 mm at 30 mm down; the QR code is 30 × 30 mm at 46 mm down, so
        // its bottom edge falls at 76 mm.
        bars.rectMm = QRectF(4, 30, 66, 14);
        ReportElement qr;
        qr.kind = ReportElement::Kind::Barcode;
        qr.symbology = QStringLiteral("qr");
        qr.expression = qrData;
        qr.rectMm = QRectF(22, 46, 30, 30);
        band.elements << bars << qr;
        // The band is grown to 78 mm so the QR code's bottom edge at 76 mm stays inside it.
        band.heightMm = 78;
    }
    return receipt;
}
}

// Each test gets a fresh embedded store with a report, printer devices and a print routine wired
// to it. Dialogs are scripted and the clock is fixed, so messages and file names can be checked.
class TestReportPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<StoreFixture> m_store;
    // The routine holds the connection, report and devices by reference. Those objects must
    // therefore outlive it, which is why cleanup resets the routine first.
    std::unique_ptr<Report> m_report;
    std::unique_ptr<PrinterDevices> m_devices;
    std::unique_ptr<PrintRoutine> m_routine;
    // Records the message boxes and notices the code under test shows, instead of showing them.
    ScriptedDialogs m_dialogs;
    FixedClock m_clock{printTime};
    // Counts calls to the routine's show-main-window callback; missingItemShowsReportNotFound
    // expects exactly one.
    int m_mainWindowShown = 0;

    // Builds a request that prints to a folder. A code the fixture does not know gives itemId
    // "-1", and the "PDF:" prefix makes the folder the printer.
    PrintRequest request(const QString &code, const QString &registro, bool reimpressao = false)
    {
        PrintRequest r;
        r.itemId = QString::number(m_store->items.value(code, -1));
        r.ordemRegistro = registro;
        r.printer = QStringLiteral("PDF:") + pdfFolder();
        r.reimpressao = reimpressao;
        // The document name becomes part of the file name. For example, "1_1-4711" printed at
        // printTime gives "20261212-101502-123_1_1-4711.pdf".
        r.document = code + QLatin1Char('-') + registro;
        return r;
    }
    // A subfolder of the store's folder that is not created in advance. Tests use its absence to
    // show nothing was handed over.
    QString pdfFolder() const { return m_store->path(QStringLiteral("Impressos")); }

    // What the report lays out for a document, without a device.
    RenderedDocument render(const QString &code, const QString &registro, bool reimpressao)
    {
        QString error;
        // Load and both parameters follow the same order as a print. Any failure ends the run
        // because a shipped template is expected to load.
        if (!m_report->loadFromBytes(ShippedTemplates::bytes(code), &error)
            || !m_report->setParameter(QStringLiteral("Ordem_Registro"), registro, &error)
            || !m_report->setParameter(QStringLiteral("Reimpressao"), reimpressao, &error))
            qFatal("%s", qPrintable(error));
        // Renders without a device, so tests can inspect pages, items and text without writing a
        // file.
        return m_report->render(&m_store->conexao, printTime);
    }

private slots:
    void init()
    {
        setLogEnabled(false);
        // The scripted dialogs are reset so messages and notices from an earlier test do not carry
        // over.
        m_dialogs = ScriptedDialogs();
        UserDialogs::install(&m_dialogs);
        Clock::install(&m_clock);
        m_store = std::make_unique<StoreFixture>();
        m_report = std::make_unique<Report>();
        m_devices = std::make_unique<PrinterDevices>();
        m_routine = std::make_unique<PrintRoutine>(m_store->conexao, *m_report, *m_devices);
        m_mainWindowShown = 0;
        // Replaces showing the main window with a counter.
        m_routine->setShowMainWindow([this] { ++m_mainWindowShown; });
    }
    void cleanup()
    {
        // Open preview windows are deleted while the devices that list them still exist.
        for (PreviewWindow *w : m_devices->openPreviews())
            delete w;
        // Objects are reset in the reverse order of their creation: the routine before the
        // devices, report and store it refers to.
        m_routine.reset();
        m_devices.reset();
        m_report.reset();
        m_store.reset();
        // The dialogs and clock are uninstalled only after every object that might still call them
        // is gone.
        UserDialogs::install(nullptr);
        Clock::install(nullptr);
    }

    void receiptPdfHoldsSaleNumberAndItems()
    {
        if (!PdfText::available())
            QSKIP("poppler-utils (pdftotext, pdfinfo) not installed");
        // The middle line is flagged to be left off the receipt. The total 2 × 18.90 + 5.49 =
        // 43.29 shows its 99 is not summed.
        m_store->addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 2, 18.90},
                                       {QStringLiteral("Linha apagada"), 1, 99, true},
                                       {QStringLiteral("Açúcar cristal 1kg"), 1, 5.49}});
        // A second sale's line must not leak into sale 4711's receipt.
        m_store->addSale(4712, 90818, {{QStringLiteral("Item de outra venda"), 1, 1}});

        const PrintOutcome outcome = m_routine->imprimir(request(QStringLiteral("1_1"), QStringLiteral("4711")));
        QCOMPARE(outcome.status, PrintOutcome::Printed);
        // Exactly one file, named from the clock's time down to milliseconds followed by the
        // document name.
        QCOMPARE(filesIn(pdfFolder()), QStringList{QStringLiteral("20261212-101502-123_1_1-4711.pdf")});
        const QString pdf = QDir(pdfFolder()).filePath(filesIn(pdfFolder()).first());
        QCOMPARE(PdfText::pages(pdf), 1);
        const QString text = PdfText::text(pdf);
        // Amounts are in Brazilian format, for example 2 × 18.90 printed as "37,80". The date
        // shows minutes but not seconds.
        for (const char *expected : {"Venda nº 90817", "Café torrado 500g", "Açúcar cristal 1kg", "37,80", "5,49",
                                     "R$ 43,29", "Cliente 1", "Funcionário 1", "12/12/2026 10:15", "Loja Centro"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QStringLiteral("%1 missing in:\n%2").arg(QString::fromUtf8(expected), text)));
        QVERIFY(!text.contains(QStringLiteral("Linha apagada")));
        QVERIFY(!text.contains(QStringLiteral("outra venda")));
        QVERIFY(!text.contains(QStringLiteral("REIMPRESSÃO")));
        // A clean print raises no notice.
        QVERIFY(m_dialogs.notices.isEmpty());
    }

    // The writer of the builds without cairo (Windows): the same pages,
    // text that reads back as the other writers' does, fonts embedded as
    // subsets; one document after another, as fonts are kept between them.
    void writerWithoutCairoReadsBackLikeTheOthers()
    {
        if (!PdfText::available() || toolPath("pdffonts").isEmpty())
            QSKIP("poppler-utils (pdftotext, pdfinfo, pdffonts) not installed");
        // The em dash and accented letters go beyond plain ASCII, so the writers must embed and
        // map glyphs outside that range.
        m_store->addSale(4711, 90817, {{QStringLiteral("Nota fiscal eletrônica — Café torrado 500g"), 2, 18.90},
                                       {QStringLiteral("Açúcar cristal 1kg"), 1, 5.49}});
        QList<SaleLine> many;
        // Ninety lines make sale 4712's service order run over several pages.
        for (int i = 1; i <= 90; ++i)
            many.append({QStringLiteral("Peça fina %1").arg(i), 1, double(i)});
        m_store->addSale(4712, 90818, many);
        DemoStore::insertRow(m_store->conexao, QStringLiteral("M7_Real..Movimento_Ordem_Servico"),
                             {{QStringLiteral("Ordem"), 1}, {QStringLiteral("Ordem_Movimento"), 4712}, {QStringLiteral("Numero"), 555}});
        const auto words = [](const QString &text) { return text.simplified(); };
        // The receipt is written twice, before and after the service order, so the second pass
        // uses fonts the writer kept from earlier documents.
        for (const auto &[code, registro] : {std::pair{QStringLiteral("1_1"), QStringLiteral("4711")},
                                             {QStringLiteral("2_1"), QStringLiteral("555")},
                                             {QStringLiteral("1_1"), QStringLiteral("4711")}}) {
            const RenderedDocument doc = render(code, registro, false);
            const QString ours = m_store->path(QStringLiteral("ours.pdf"));
            const QString usual = m_store->path(QStringLiteral("usual.pdf"));
            // The same rendered document goes to both writers: GlyphPdf to ours.pdf and PdfOutput
            // to usual.pdf. Both are overwritten on each pass.
            for (const auto &[path, bytes] : {std::pair{ours, GlyphPdf::toBytes(doc)}, {usual, PdfOutput::toBytes(doc)}}) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::WriteOnly));
                QVERIFY(!bytes.isEmpty());
                file.write(bytes);
            }
            // GlyphPdf must give one PDF page for each rendered page, and the same page size as
            // the usual writer.
            QCOMPARE(PdfText::pages(ours), int(doc.pages.size()));
            QCOMPARE(PdfText::pageSizePt(ours), PdfText::pageSizePt(usual));
            const QString text = PdfText::run(QStringLiteral("pdftotext"), {ours, QStringLiteral("-")});
            // simplified() collapses runs of spaces and line breaks, so the check compares the
            // words and their order rather than the layout of the extracted text.
            QCOMPARE(words(text), words(PdfText::run(QStringLiteral("pdftotext"), {usual, QStringLiteral("-")})));
            QVERIFY2(text.contains(code == QLatin1String("1_1") ? QStringLiteral("Nota fiscal eletrônica") : QStringLiteral("Peça fina 90")),
                     qPrintable(text));
            // Every font embedded, as a subset, with its letters.
            const QStringList fonts = PdfText::run(QStringLiteral("pdffonts"), {ours}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
            QVERIFY(!fonts.isEmpty());
            for (const QString &font : fonts) {
                QVERIFY2(font.contains(QStringLiteral("DejaVuSans")), qPrintable(font));
                // pdffonts must list each font as type CID TrueType with Identity-H encoding,
                // followed by yes for embedded, subset and Unicode map.
                QVERIFY2(font.contains(QRegularExpression(QStringLiteral("CID TrueType\\s+Identity-H\\s+yes\\s+yes\\s+yes"))),
                         qPrintable(font));
            }
        }
    }

    void lettersAreNotJoinedIntoLigatures()
    {
        // DejaVu Sans joins "fi" and "fl"; a document's text must keep one
        // glyph per letter so that every PDF writer gives the letters back.
        if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))) {
            // If the system lacks DejaVu Sans, the DejaVuSans files from the fonts folder next to
            // the test binary are loaded instead.
            const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
            for (const QString &file : shipped.entryList({QStringLiteral("DejaVuSans*.ttf")}, QDir::Files))
                QFontDatabase::addApplicationFont(shipped.filePath(file));
        }
        if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
            QSKIP("no DejaVu Sans here");
        const QString text = QStringLiteral("Cupom fiscal fluxo oficial");
        // Both the regular (400) and bold (700) weights are checked.
        for (const int weight : {400, 700}) {
            FontSpec spec;
            spec.weight = weight;
            QTextLayout layout(text, spec.toQFont());
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            qsizetype glyphs = 0;
            for (const QGlyphRun &run : layout.glyphRuns())
                glyphs += run.glyphIndexes().size();
            // The text has 26 characters. Joining fi, fl and fi into ligatures would give 23
            // glyphs, so equal counts prove each letter kept its own glyph.
            QCOMPARE(glyphs, text.size());
        }
    }

    void barcodesOnTheReceiptReadBack()
    {
        if (!PdfText::available() || toolPath("pdftoppm").isEmpty() || toolPath("zbarimg").isEmpty())
            QSKIP("poppler-utils (pdftoppm) or zbar-tools (zbarimg) not installed");
        if (!Barcode::available())
            QSKIP("built without libzint");
        m_store->addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 2, 18.90}});
        // In these expressions & concatenates, and Format(..., 'money') prints the total in reais.
        const ReportTemplate receipt = receiptWithCodes(QStringLiteral("code128"), QStringLiteral("'VENDA-' & Venda.Sequencia"),
                                                        QStringLiteral("'Bandeli venda nº ' & Venda.Sequencia & ' total ' & Format(Totais.Total, 'money')"));
        PrintRequest r = request(QStringLiteral("1_1"), QStringLiteral("4711"));
        // The modified receipt is stored as a new item, and the request points at it instead of
        // the shipped 1_1.
        r.itemId = QString::number(m_store->storeItem(QStringLiteral("Cupom com códigos"), TemplateStorage::write(receipt)));
        const PrintOutcome outcome = m_routine->imprimir(r);
        QCOMPARE(outcome.status, PrintOutcome::Printed);
        // An empty reason shows both codes were drawn without complaint.
        QVERIFY2(outcome.reason.isEmpty(), qPrintable(outcome.reason));
        QVERIFY(m_dialogs.notices.isEmpty());
        const QString pdf = QDir(pdfFolder()).filePath(filesIn(pdfFolder()).value(0));
        // The readable line under the bars is text in the PDF.
        QVERIFY2(PdfText::text(pdf).contains(QStringLiteral("VENDA-90817")), qPrintable(PdfText::text(pdf)));

        // The page as a scanner would see it, read back by zbar.
        const QString stem = m_store->path(QStringLiteral("page"));
        // At 300 dpi with -singlefile, pdftoppm writes one image, stem.png, without a page suffix.
        QCOMPARE(QProcess::execute(toolPath("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                                          QStringLiteral("-singlefile"), pdf, stem}),
                 0);
        QProcess zbar;
        zbar.start(toolPath("zbarimg"), {QStringLiteral("--quiet"), stem + QStringLiteral(".png")});
        QVERIFY(zbar.waitForFinished(30000));
        // zbarimg prints one "TYPE:data" line per code found. Sorting the lines makes the
        // comparison independent of the order it finds them in.
        QStringList read = QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        read.sort();
        // The QR code carries the expression's result, with the total 2 × 18.90 formatted as "R$
        // 37,80".
        QCOMPARE(read, (QStringList{QStringLiteral("CODE-128:VENDA-90817"),
                                    QStringLiteral("QR-Code:Bandeli venda nº 90817 total R$ 37,80")}));
    }

    void refusedBarcodeIsLeftOutAndTold_data()
    {
        QTest::addColumn<QString>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("reason");
        // The library's own words.
        QTest::newRow("EAN-13 with a wrong check digit") << "ean13" << "'7891234567890'"
                                                         << "Error 275: Invalid check digit '0', expecting '5'";
        // A letter in EAN-13 data is refused as an invalid character.
        QTest::newRow("letters in an EAN-13") << "ean13" << "'78912A4567895'" << "Invalid character in data";
        // "Nº" contains a character that Code 39 cannot encode.
        QTest::newRow("accents in Code 39") << "code39" << "'VENDA Nº'" << "Invalid character in data";
    }

    // A symbology that refuses its data must leave only that code off the page. The sale still
    // prints, and one notice and the outcome's reason carry the library's message.
    void refusedBarcodeIsLeftOutAndTold()
    {
        QFETCH(QString, symbology);
        QFETCH(QString, data);
        QFETCH(QString, reason);
        if (!PdfText::available() || !Barcode::available())
            QSKIP("poppler-utils (pdftotext, pdfinfo) not installed, or built without libzint");
        m_store->addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 2, 18.90}});
        const ReportTemplate receipt = receiptWithCodes(symbology, data, QStringLiteral("'ok'"));
        Barcode::Symbology kind;
        // The symbology's kind is resolved so its caption can be looked for in the notice.
        QVERIFY(Barcode::fromName(symbology, &kind));
        PrintRequest r = request(QStringLiteral("1_1"), QStringLiteral("4711"));
        r.itemId = QString::number(m_store->storeItem(QStringLiteral("Cupom recusado"), TemplateStorage::write(receipt)));
        const PrintOutcome outcome = m_routine->imprimir(r);

        // The sale printed without the code; the notice names the code and says why.
        QCOMPARE(outcome.status, PrintOutcome::Printed);
        QCOMPARE(filesIn(pdfFolder()).size(), 1);
        QVERIFY(PdfText::text(QDir(pdfFolder()).filePath(filesIn(pdfFolder()).first())).contains(QStringLiteral("Café torrado 500g")));
        // Exactly one notice is raised. The QR code with 'ok' is valid and adds none.
        QCOMPARE(m_dialogs.notices.size(), 1);
        const QString notice = m_dialogs.notices.first();
        QVERIFY2(notice.contains(reason) && notice.contains(Barcode::caption(kind)), qPrintable(notice));
        QVERIFY(outcome.reason.contains(reason));
    }

    void reprintCarriesMark_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("registro");
        QTest::addColumn<bool>("reimpressao");
        // Each shipped template gets a first-print row and a reprint row.
        for (const QString &code : ShippedTemplates::codes()) {
            // The service-order slip is printed by its service-order number.
            const QString registro = code == QLatin1String("2_1") ? QStringLiteral("555") : QStringLiteral("4711");
            QTest::newRow(qPrintable(code + QStringLiteral(" first print"))) << code << registro << false;
            QTest::newRow(qPrintable(code + QStringLiteral(" reprint"))) << code << registro << true;
        }
    }
    void reprintCarriesMark()
    {
        QFETCH(QString, code);
        QFETCH(QString, registro);
        QFETCH(bool, reimpressao);
        // The sale and its service order are both added, so every shipped template finds its
        // record whichever one the row uses.
        m_store->addSale(4711, 90817, {{QStringLiteral("Parafuso"), 3, 0.5}});
        DemoStore::insertRow(m_store->conexao, QStringLiteral("M7_Real..Movimento_Ordem_Servico"),
                             {{QStringLiteral("Ordem"), 1}, {QStringLiteral("Ordem_Movimento"), 4711}, {QStringLiteral("Numero"), 555}});
        const RenderedDocument doc = render(code, registro, reimpressao);
        QCOMPARE(doc.pages.size(), 1);
        // The REIMPRESSÃO mark must appear exactly when the reprint parameter is true.
        QCOMPARE(doc.pageText(0).contains(QStringLiteral("REIMPRESSÃO")), reimpressao);
        QVERIFY2(doc.pageText(0).contains(code == QLatin1String("2_1") ? QStringLiteral("Nº 555") : QStringLiteral("nº 90817")),
                 qPrintable(doc.pageText(0)));
    }

    void groupsPrintHeaderAndFooterPerRun_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("expected");
        // Lines by price, then quantity: A and B (1 × R$ 1), C (2 × R$ 1), D (1 × R$ 2).
        QTest::newRow("one group") << QStringList{"Preco_Unitario"}
                                   << QStringList{"Preco_Unitario 1", "A", "B", "C", "fim Preco_Unitario 1",
                                                  "Preco_Unitario 2", "D", "fim Preco_Unitario 2"};
        QTest::newRow("a group inside another")
            << QStringList{"Preco_Unitario", "Quantidade"}
            << QStringList{"Preco_Unitario 1", "Quantidade 1", "A", "B", "fim Quantidade 1", "Quantidade 2", "C",
                           "fim Quantidade 2", "fim Preco_Unitario 1", "Preco_Unitario 2", "Quantidade 1", "D",
                           "fim Quantidade 1", "fim Preco_Unitario 2"};
        QTest::newRow("no group: the lines alone") << QStringList{} << QStringList{"A", "B", "C", "D"};
    }

    void groupsPrintHeaderAndFooterPerRun()
    {
        QFETCH(QStringList, columns);
        QFETCH(QStringList, expected);
        // The lines are inserted in reverse order, so the order in expected comes from the view's
        // Order By, not from insertion.
        m_store->addSale(4711, 90817, {{QStringLiteral("D"), 1, 2}, {QStringLiteral("C"), 2, 1},
                                       {QStringLiteral("B"), 1, 1}, {QStringLiteral("A"), 1, 1}});
        ReportTemplate t;
        t.page.marginsMm = QMarginsF(5, 5, 5, 5);
        t.parameters = {{QStringLiteral("Ordem_Registro"), ReportParameter::Type::Text, QString()},
                        {QStringLiteral("Reimpressao"), ReportParameter::Type::Boolean, false}};
        t.dataViews = {{QStringLiteral("Itens"),
                        QStringLiteral("Select Descricao, Preco_Unitario, Quantidade From M7_Real..Movimento_Prod_Serv "
                                       "Where Ordem_Movimento = :Ordem_Registro Order By Preco_Unitario, Quantidade, Descricao"),
                        {}}};
        // Each element is an 80 × 4 mm expression at height y within its band.
        const auto text = [](const QString &expression, double y) {
            ReportElement e;
            e.kind = ReportElement::Kind::Expression;
            e.expression = expression;
            e.rectMm = QRectF(0, y, 80, 4);
            return e;
        };
        ReportBand lines;
        lines.kind = ReportBand::Kind::Detail;
        lines.dataView = QStringLiteral("Itens");
        lines.heightMm = 5;
        lines.elements = {text(QStringLiteral("Itens.Descricao"), 0)};
        // Groups are appended in column order, so the first column is the outermost group and
        // later ones nest inside it.
        for (const QString &column : columns) {
            ReportGroup group;
            group.column = column;
            group.header.heightMm = 5;
            group.header.elements = {
                text(QStringLiteral("'%1 ' & Format(Itens.%1, 'integer')").arg(column), 0)};
            group.footer.heightMm = 5;
            group.footer.elements = {
                text(QStringLiteral("'fim %1 ' & Format(Itens.%1, 'integer')").arg(column), 0)};
            lines.groups.append(group);
        }
        t.bands = {lines};
        // As stored and read back, as a print would load it.
        ReportTemplate loaded;
        QString error;
        // Storing and reading back must give an equal template, so groups and their bands survive
        // storage before the report uses them.
        QVERIFY2(TemplateStorage::read(TemplateStorage::write(t), &loaded, &error), qPrintable(error));
        QCOMPARE(loaded, t);
        QVERIFY2(m_report->setDefinition(loaded, &error), qPrintable(error));
        QVERIFY(m_report->setParameter(QStringLiteral("Ordem_Registro"), QStringLiteral("4711"), &error));
        // Reimpressao is left at its default false; only Ordem_Registro is set.
        const RenderedDocument doc = m_report->render(&m_store->conexao, printTime);
        QCOMPARE(doc.pages.size(), 1);
        // pageText gives one line per rendered item, in layout order, which here is the order the
        // bands printed.
        QCOMPARE(doc.pageText(0).split(QLatin1Char('\n')), expected);
        // Each band below the one before it.
        const QList<RenderedItem> &items = doc.pages.at(0).items;
        // Every band is 5 mm tall and holds one element at y 0, so each item must start exactly 5
        // mm below the one before it.
        for (qsizetype i = 1; i < items.size(); ++i)
            QCOMPARE(items.at(i).rectMm.top(), items.at(i - 1).rectMm.top() + 5);
    }

    void groupsFollowThePageBreaks()
    {
        // Two families of 40 lines on A4, more than a page: each family's
        // header comes once, right before its first line, wherever that falls.
        QList<SaleLine> lines;
        for (int i = 1; i <= 80; ++i)
            lines.append({QStringLiteral("Peça %1").arg(i, 2, 10, QLatin1Char('0')), 1, i <= 40 ? 1.0 : 2.0});
        m_store->addSale(4711, 90817, lines);
        ReportTemplate t;
        t.parameters = {{QStringLiteral("Ordem_Registro"), ReportParameter::Type::Text, QStringLiteral("4711")},
                        {QStringLiteral("Reimpressao"), ReportParameter::Type::Boolean, false}};
        t.dataViews = {{QStringLiteral("Itens"),
                        QStringLiteral("Select Descricao, Preco_Unitario From M7_Real..Movimento_Prod_Serv "
                                       "Where Ordem_Movimento = :Ordem_Registro Order By Preco_Unitario, Descricao"),
                        {}}};
        ReportBand band;
        band.kind = ReportBand::Kind::Detail;
        band.dataView = QStringLiteral("Itens");
        band.heightMm = 6;
        ReportElement field;
        field.kind = ReportElement::Kind::Field;
        field.dataView = QStringLiteral("Itens");
        field.column = QStringLiteral("Descricao");
        field.rectMm = QRectF(0, 0, 60, 5);
        band.elements = {field};
        ReportGroup group;
        group.column = QStringLiteral("Preco_Unitario");
        group.header.heightMm = 6;
        ReportElement heading;
        heading.kind = ReportElement::Kind::Expression;
        heading.expression = QStringLiteral("'Família ' & Format(Itens.Preco_Unitario, 'integer')");
        heading.rectMm = QRectF(0, 0, 60, 5);
        group.header.elements = {heading};
        band.groups = {group}; // a header alone: the footer is empty and prints nothing
        t.bands = {band};
        QString error;
        QVERIFY2(m_report->setDefinition(t, &error), qPrintable(error));
        const RenderedDocument doc = m_report->render(&m_store->conexao, printTime);
        // 81 bands of 6 mm come to 486 mm, more than one A4 page, so the render must break.
        QVERIFY(doc.pages.size() >= 2);
        QStringList all;
        for (int p = 0; p < doc.pages.size(); ++p)
            all << doc.pageText(p).split(QLatin1Char('\n'));
        // 80 lines plus the two family headers make 82 entries.
        QCOMPARE(all.size(), 82);
        QCOMPARE(all.first(), QStringLiteral("Família 1"));
        QCOMPARE(all.indexOf(QStringLiteral("Família 2")), 41);
        QCOMPARE(all.at(42), QStringLiteral("Peça 41"));
    }

    // The receipt as saved before groups existed: it loads, has no group,
    // saves back to the same model and prints as it always did.
    void templateSavedBeforeGroupsPrintsAsBefore()
    {
        // The saved template is read from the folder named by BANDELI_TEST_DATA.
        QFile file(qEnvironmentVariable("BANDELI_TEST_DATA") + QStringLiteral("/receipt-saved-before-groups.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        ReportTemplate loaded;
        QString error;
        QVERIFY2(TemplateStorage::read(stored, &loaded, &error), qPrintable(error));
        // std::as_const keeps the range-for from detaching the list.
        for (const ReportBand &band : std::as_const(loaded.bands))
            QVERIFY(band.groups.isEmpty());
        ReportTemplate again;
        QVERIFY(TemplateStorage::read(TemplateStorage::write(loaded), &again, &error));
        QCOMPARE(again, loaded);
        // A template without groups is written with no "groups" key, so a re-save keeps the format
        // older readers expect.
        QVERIFY(!TemplateStorage::write(loaded).contains("groups"));

        m_store->addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 2, 18.90}, {QStringLiteral("Açúcar"), 1, 4.5}});
        QVERIFY2(m_report->loadFromBytes(stored, &error), qPrintable(error));
        QVERIFY(m_report->setParameter(QStringLiteral("Ordem_Registro"), QStringLiteral("4711"), &error));
        QVERIFY(m_report->setParameter(QStringLiteral("Reimpressao"), false, &error));
        const RenderedDocument doc = m_report->render(&m_store->conexao, printTime);
        QCOMPARE(doc.pages.size(), 1);
        const QStringList lines = doc.pageText(0).split(QLatin1Char('\n'));
        // The title, both lines and the total must appear in this order on the page.
        const qsizetype title = lines.indexOf(QStringLiteral("CUPOM DE VENDA"));
        const qsizetype coffee = lines.indexOf(QStringLiteral("Café torrado 500g"));
        const qsizetype sugar = lines.indexOf(QStringLiteral("Açúcar"));
        const qsizetype total = lines.indexOf(QStringLiteral("TOTAL"));
        QVERIFY2(title >= 0 && coffee > title && sugar > coffee && total > sugar, qPrintable(doc.pageText(0)));
        QVERIFY(lines.contains(QStringLiteral("Venda nº 90817")));
    }

    void imageKeepsItsProportionsUnlessStretched_data()
    {
        QTest::addColumn<bool>("stretch");
        QTest::newRow("proportions kept") << false;
        QTest::newRow("stretched") << true;
    }

    void imageKeepsItsProportionsUnlessStretched()
    {
        QFETCH(bool, stretch);
        ReportTemplate t;
        t.page.marginsMm = QMarginsF(0, 0, 0, 0);
        t.parameters = {{QStringLiteral("Ordem_Registro"), ReportParameter::Type::Text, QString()},
                        {QStringLiteral("Reimpressao"), ReportParameter::Type::Boolean, false}};
        ReportBand band;
        band.kind = ReportBand::Kind::Title;
        band.heightMm = 40;
        ReportElement image;
        image.kind = ReportElement::Kind::Image;
        image.imageData = pngOf(QSize(200, 100), Qt::blue); // 2:1 in a square box
        image.rectMm = QRectF(0, 0, 40, 40);
        image.stretch = stretch;
        band.elements = {image};
        t.bands = {band};
        ReportTemplate loaded;
        QString error;
        QVERIFY(TemplateStorage::read(TemplateStorage::write(t), &loaded, &error));
        QCOMPARE(loaded.bands.at(0).elements.at(0).stretch, stretch);
        QVERIFY2(m_report->setDefinition(loaded, &error), qPrintable(error));
        const RenderedDocument doc = m_report->render(&m_store->conexao, printTime);
        // 10 pixels per millimetre: the box is 400 × 400.
        const QImage page = PreviewWindow::pageImage(doc, 0, qRound(doc.pageSizeMm.width() * 10));
        // A pixel counts as blue when it is strongly blue with little red, which tolerates
        // smoothing at the edges.
        const auto blue = [&](int x, int y) { return page.pixelColor(x, y).blue() > 200 && page.pixelColor(x, y).red() < 60; };
        QVERIFY(blue(200, 200)); // the middle, either way
        // Fitted without stretching, the 2:1 image takes 40 × 20 mm of the 40 mm box. The checks
        // require it to cover the middle but neither 2 mm from the top nor 2 mm from the bottom.
        QCOMPARE(blue(200, 20), stretch); // kept proportions leave bands above and below
        QCOMPARE(blue(200, 380), stretch);
    }

    void textCutAtItsBoxIsMarkedInPreviewOnly()
    {
        ReportTemplate t;
        t.parameters = {{QStringLiteral("Ordem_Registro"), ReportParameter::Type::Text, QString()},
                        {QStringLiteral("Reimpressao"), ReportParameter::Type::Boolean, false}};
        ReportBand band;
        band.kind = ReportBand::Kind::Title;
        band.heightMm = 20;
        const auto label = [](const QString &text, double width, bool wrap) {
            ReportElement e;
            e.kind = ReportElement::Kind::Label;
            e.text = text;
            e.wordWrap = wrap;
            e.rectMm = QRectF(0, 0, width, 5);
            return e;
        };
        // The first label does not fit 15 mm and may not wrap, so it is cut. "Cabe" fits 40 mm.
        // The third wraps, growing its box instead of being cut.
        band.elements = {label(QStringLiteral("Um texto longo demais para a caixa"), 15, false),
                         label(QStringLiteral("Cabe"), 40, false),
                         label(QStringLiteral("Um texto longo que quebra em linhas"), 15, true)};
        t.bands = {band};
        QString error;
        QVERIFY2(m_report->setDefinition(t, &error), qPrintable(error));
        const RenderedDocument doc = m_report->render(&m_store->conexao, printTime);
        QList<bool> cut;
        for (const RenderedItem &item : doc.pages.at(0).items)
            cut << item.cut;
        // Items follow the band's element order, so only the first is flagged as cut.
        QCOMPARE(cut, (QList<bool>{true, false, false}));

        const auto redPixels = [](const QImage &image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Counts strongly red pixels, the colour the preview uses to mark cut text.
                    n += c.red() > 180 && c.green() < 80 && c.blue() < 80;
                }
            return n;
        };
        // At a width of 400 pixels the preview must show some red on the page.
        QVERIFY(redPixels(PreviewWindow::pageImage(doc, 0, 400)) > 0);
        // A copy with the flag cleared shows that the red comes from the item's cut flag alone.
        RenderedDocument fitting = doc;
        fitting.pages[0].items[0].cut = false;
        QCOMPARE(redPixels(PreviewWindow::pageImage(fitting, 0, 400)), 0); // black text only
    }

    void orderSlipMarksLinesAddedSinceLastPrint()
    {
        DemoStore::Document order = DemoStore::Document::openOrder(800, printTime);
        order.Sequencia = 3300;
        DemoStore::addDocument(m_store->conexao, order);
        m_store->addLines(800, {{QStringLiteral("Pão francês"), 10, 0.8}, {QStringLiteral("Leite integral"), 2, 4.5}});
        // A record of template 1_2 printed for order 800. The product rows below are the print
        // history the slip compares against.
        DemoStore::insertRow(m_store->conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                             {{QStringLiteral("Guia"), 2}, {QStringLiteral("Ordem_Filial"), 1}, {QStringLiteral("Template_Tipo"), QStringLiteral("1_2")},
                              {QStringLiteral("Ordem_Usuario"), 1}, {QStringLiteral("Ordem_Registro"), 800}, {QStringLiteral("Quantidade"), 1},
                              {QStringLiteral("Versao"), QStringLiteral("1.1.0.0")}});
        const qint64 entry = m_store->conexao.query(QStringLiteral("Select Ordem From VX_Principal..VX_Bandeli_Registros"))
                                 .value(0, QStringLiteral("Ordem")).toLongLong();
        // The bread was on the previous print; the milk was added since.
        DemoStore::insertRow(m_store->conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros_Produtos"),
                             {{QStringLiteral("Ordem_Bandeli"), entry}, {QStringLiteral("Ordem_Movimento_Prod_Serv"), 800001},
                              {QStringLiteral("Ordem_Operador"), 1}, {QStringLiteral("Impresso"), printTime.addSecs(-600)}});
        DemoStore::insertRow(m_store->conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros_Produtos"),
                             {{QStringLiteral("Ordem_Bandeli"), entry}, {QStringLiteral("Ordem_Movimento_Prod_Serv"), 800002},
                              {QStringLiteral("Ordem_Operador"), 1}});

        const RenderedDocument doc = render(QStringLiteral("1_2"), QStringLiteral("800"), false);
        const QStringList lines = doc.pageText(0).split(QLatin1Char('\n'));
        QVERIFY2(lines.contains(QStringLiteral("Pedido nº 3300")), qPrintable(doc.pageText(0)));
        const qsizetype bread = lines.indexOf(QStringLiteral("Pão francês"));
        const qsizetype milk = lines.indexOf(QStringLiteral("Leite integral"));
        QVERIFY(bread >= 0 && milk > bread);
        // Only the line added since the last print is marked NOVO, and the mark appears once.
        QCOMPARE(lines.count(QStringLiteral("NOVO")), 1);
        QCOMPARE(lines.at(milk + 1), QStringLiteral("NOVO")); // the mark is laid out right after its line's text
    }

    void longDetailBreaksAcrossPagesWithHeaderAndFooter()
    {
        QList<SaleLine> lines;
        for (int i = 1; i <= 90; ++i)
            lines.append({QStringLiteral("Peça %1").arg(i), 1, double(i)});
        m_store->addSale(4711, 90817, lines);
        // Ties service order 555 to the sale, because template 2_1 is printed by its service-order
        // number.
        DemoStore::insertRow(m_store->conexao, QStringLiteral("M7_Real..Movimento_Ordem_Servico"),
                             {{QStringLiteral("Ordem"), 1}, {QStringLiteral("Ordem_Movimento"), 4711}, {QStringLiteral("Numero"), 555}});
        const RenderedDocument doc = render(QStringLiteral("2_1"), QStringLiteral("555"), false);
        const int pages = int(doc.pages.size());
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
        QString all;
        for (int p = 0; p < pages; ++p) {
            const QString text = doc.pageText(p);
            QVERIFY(text.contains(QStringLiteral("ORDEM DE SERVIÇO Nº 555")));
            // The page footer numbers each page against the total count, for example "Página 2 de
            // 3".
            QVERIFY2(text.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(pages)), qPrintable(text));
            QCOMPARE(text.contains(QStringLiteral("Cliente: ")), p == 0); // the title only opens the report
            all += text + QLatin1Char('\n');
            // Nothing runs into the footer: every body item ends above it.
            for (const RenderedItem &item : doc.pages.at(p).items)
                QVERIFY(item.rectMm.top() < 297 - 10);
        }
        // The trailing line break keeps "Peça 1" from also matching "Peça 10" to "Peça 19".
        for (int i = 1; i <= 90; ++i)
            QCOMPARE(all.count(QStringLiteral("Peça %1\n").arg(i)), 1); // every line once, none lost at a break
        // The prices 1 to 90 sum to 90 × 91 / 2 = 4,095.
        QVERIFY(doc.pageText(pages - 1).contains(QStringLiteral("R$ 4.095,00"))); // the summary closes the last page
    }

    void rollPaperIsAsLongAsItsContent()
    {
        // Sale 1 has a single short line; sale 2 has forty lines whose descriptions wrap.
        m_store->addSale(1, 1, {{QStringLiteral("Um"), 1, 1}});
        QList<SaleLine> many;
        for (int i = 0; i < 40; ++i)
            many.append({QStringLiteral("Linha %1 com um nome de produto bem comprido que quebra em duas").arg(i), 1, 1});
        m_store->addSale(2, 2, many);
        const RenderedDocument shortReceipt = render(QStringLiteral("1_1"), QStringLiteral("1"), false);
        const RenderedDocument longReceipt = render(QStringLiteral("1_1"), QStringLiteral("2"), false);
        QCOMPARE(shortReceipt.pages.size(), 1);
        QCOMPARE(longReceipt.pages.size(), 1);
        // The shipped receipt is on an 80 mm roll.
        QCOMPARE(shortReceipt.pageSizeMm.width(), 80.0);
        // 40 lines of 8 mm, each grown by a wrapped second text line.
        QVERIFY2(longReceipt.pageSizeMm.height() > shortReceipt.pageSizeMm.height() + 40 * 8 + 40 * 2,
                 qPrintable(QStringLiteral("%1 vs %2").arg(longReceipt.pageSizeMm.height()).arg(shortReceipt.pageSizeMm.height())));
        double bottom = 0;
        for (const RenderedItem &item : longReceipt.pages.first().items)
            bottom = qMax(bottom, item.rectMm.bottom());
        // No item may reach below the page, so the roll's length covers all its content.
        QVERIFY(bottom <= longReceipt.pageSizeMm.height());
    }

    // The parameter is one text literal: it cannot add a condition or a
    // statement to the template's query.
    void parameterCannotChangeTheQuery_data()
    {
        QTest::addColumn<QString>("registro");
        // Whole strings are passed as the parameter. Each one must arrive as a single value rather
        // than as extra SQL.
        QTest::newRow("added condition") << QStringLiteral("4711 Or 1=1");
        QTest::newRow("quote and condition") << QStringLiteral("0' Or '1'='1");
        QTest::newRow("second statement") << QStringLiteral("4711; Delete From M7_Real..Movimento_Prod_Serv");
    }
    void parameterCannotChangeTheQuery()
    {
        QFETCH(QString, registro);
        m_store->addSale(4711, 90817, {{QStringLiteral("Café"), 1, 10}});
        m_store->addSale(4712, 90818, {{QStringLiteral("Chá"), 1, 10}});
        const RenderedDocument doc = render(QStringLiteral("1_1"), registro, false);
        // Neither sale prints, because each string as a whole matches no Ordem_Movimento.
        QVERIFY(!doc.pageText(0).contains(QStringLiteral("Café")));
        QVERIFY(!doc.pageText(0).contains(QStringLiteral("Chá")));
        // Both product rows are still there, so the Delete in the third row never ran.
        QCOMPARE(m_store->conexao.query(QStringLiteral("Select Count(*) As N From M7_Real..Movimento_Prod_Serv")).value(0, QStringLiteral("N")).toInt(), 2);
    }

    void templateWithoutParameterFails_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("no Reimpressao") << QStringLiteral("Reimpressao");
        QTest::newRow("no Ordem_Registro") << QStringLiteral("Ordem_Registro");
    }
    // The stored template lacks one declared parameter. The routine must fail and name the
    // parameter rather than print.
    void templateWithoutParameterFails()
    {
        QFETCH(QString, missing);
        ReportTemplate t;
        QString error;
        QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_2")), &t, &error));
        // Keep the template usable without the parameter: nothing refers to it.
        t.parameters.removeIf([&](const ReportParameter &p) { return p.name == missing; });
        // Views and bands are cleared so nothing in the template refers to the removed parameter.
        t.dataViews.clear();
        t.bands.clear();
        const qint64 item = m_store->storeItem(QStringLiteral("sem parâmetro"), TemplateStorage::write(t));
        PrintRequest r = request(QStringLiteral("1_1"), QStringLiteral("4711"));
        r.itemId = QString::number(item);

        const PrintOutcome outcome = m_routine->imprimir(r);
        QCOMPARE(outcome.status, PrintOutcome::Failed);
        // The reason quotes the missing parameter's name, for example "\"Reimpressao\"".
        QVERIFY2(outcome.reason.contains(QStringLiteral("\"%1\"").arg(missing)), qPrintable(outcome.reason));
        QVERIFY(m_dialogs.notices.isEmpty()); // the queue that asked tells the user
        QVERIFY(filesIn(pdfFolder()).isEmpty());
    }

    void failureBeforeAnythingIsPrinted_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("reason");
        // Truncated JSON that TemplateStorage cannot parse.
        QTest::newRow("damaged template") << QByteArray("{\"format\": \"bandeli-report-") << QStringLiteral("danificado");
        ReportTemplate t;
        // The shipped receipt is reread before each group of variants. Each row's bytes are
        // written at once, so later changes to t do not alter earlier rows.
        QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &t, nullptr));
        // View 1 is the one the reason calls "Itens"; its query names a table that does not exist.
        t.dataViews[1].sql = QStringLiteral("Select * From M7_Real..Tabela_Que_Nao_Existe Where X = :Venda.Ordem");
        QTest::newRow("data view whose SQL fails") << TemplateStorage::write(t) << QStringLiteral("a consulta \"Itens\" falhou");
        // The view now returns only the column Outra, while the template still asks for
        // Numero_Linha.
        t.dataViews[1].sql = QStringLiteral("Select MPS.Descricao As Outra From M7_Real..Movimento_Prod_Serv MPS Where MPS.Ordem_Movimento = :Venda.Ordem");
        QTest::newRow("column the view does not give") << TemplateStorage::write(t) << QStringLiteral("não tem a coluna \"Numero_Linha\"");
        QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &t, nullptr));
        // A view whose only value is text, which an image element cannot decode.
        t.dataViews.append({QStringLiteral("Logo"), QStringLiteral("Select 'não é uma imagem' As Foto"), QString()});
        ReportElement logo;
        logo.kind = ReportElement::Kind::Image;
        logo.rectMm = QRectF(0, 0, 20, 10);
        logo.dataView = QStringLiteral("Logo");
        logo.column = QStringLiteral("Foto");
        t.bands[0].elements.append(logo);
        QTest::newRow("image from a field that does not decode") << TemplateStorage::write(t)
                                                                 << QStringLiteral("a imagem do campo \"Logo.Foto\" não pôde ser lida");
        // Expressions that once overflowed the stack (the program ended at
        // every start) or the 64-bit range.
        QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &t, nullptr));
        // The expression is nested 20,000 levels deep. Parsing it must stop with a message rather
        // than exhaust the stack.
        t.bands[0].elements[0].visibleWhen =
            QString(20000, QLatin1Char('(')) + QStringLiteral("@Reimpressao") + QString(20000, QLatin1Char(')'));
        QTest::newRow("20,000 nested parentheses") << TemplateStorage::write(t)
                                                   << QStringLiteral("elemento 1: expressão aninhada demais");
        // This builds "1 + 1 + …" with 35,000 terms.
        t.bands[0].elements[0].visibleWhen = QStringLiteral("1").append(QStringLiteral(" + 1").repeated(34999));
        QTest::newRow("sum of 35,000 terms") << TemplateStorage::write(t) << QStringLiteral("expressão longa demais");
        // This is the largest signed 64-bit integer. Adding the sequence 90817 goes past the range
        // and must be reported, not wrap.
        t.bands[0].elements[0].visibleWhen = QStringLiteral("9223372036854775807 + Venda.Sequencia");
        QTest::newRow("sum beyond 64 bits") << TemplateStorage::write(t)
                                            << QStringLiteral("fora do limite dos números inteiros");
    }
    void failureBeforeAnythingIsPrinted()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, reason);
        m_store->addSale(4711, 90817, {{QStringLiteral("Café"), 1, 10}});
        PrintRequest r = request(QStringLiteral("1_1"), QStringLiteral("4711"));
        // The item is stored under the name "quebrado", which the reason must start with.
        r.itemId = QString::number(m_store->storeItem(QStringLiteral("quebrado"), stored));
        const PrintOutcome outcome = m_routine->imprimir(r);
        QCOMPARE(outcome.status, PrintOutcome::Failed);
        QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
        // Named as the explorer lists it, not by its number.
        QVERIFY2(outcome.reason.startsWith(QStringLiteral("modelo \"quebrado\": ")), qPrintable(outcome.reason));
        QVERIFY(m_dialogs.notices.isEmpty());
        QVERIFY(!QDir(pdfFolder()).exists()); // not even the folder: nothing was handed over

        // The next document, through a sound template, prints.
        QCOMPARE(m_routine->imprimir(request(QStringLiteral("1_1"), QStringLiteral("4711"))).status, PrintOutcome::Printed);
    }

    void missingItemShowsReportNotFound()
    {
        PrintRequest r = request(QStringLiteral("1_1"), QStringLiteral("4711"));
        // No item 9999 exists in the fixture.
        r.itemId = QStringLiteral("9999");
        const PrintOutcome outcome = m_routine->imprimir(r);
        QCOMPARE(outcome.status, PrintOutcome::ReportNotFound);
        QCOMPARE(m_dialogs.messages, QStringList{QStringLiteral("Relatório não encontrado!")});
        // After the message box, the main window is shown exactly once.
        QCOMPARE(m_mainWindowShown, 1);
        QVERIFY(m_dialogs.notices.isEmpty()); // the box has told the user already
        QVERIFY(!QDir(pdfFolder()).exists());
    }

    void badItemIdIsRefusedBeforeTheQuery_data()
    {
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("reason");
        // Empty and blank ids are refused with the same reason.
        QTest::newRow("empty") << QString() << QStringLiteral("código do modelo vazio");
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("código do modelo vazio");
        QTest::newRow("letters") << QStringLiteral("12a") << QStringLiteral("não é um número inteiro");
        // These ids must be refused by parsing as an integer before any query uses them.
        QTest::newRow("added condition") << QStringLiteral("0 Or 1=1") << QStringLiteral("não é um número inteiro");
        QTest::newRow("second statement") << QStringLiteral("1; Delete From VX_Principal..rb_item") << QStringLiteral("não é um número inteiro");
    }
    void badItemIdIsRefusedBeforeTheQuery()
    {
        QFETCH(QString, itemId);
        QFETCH(QString, reason);
        PrintRequest r = request(QStringLiteral("1_1"), QStringLiteral("4711"));
        r.itemId = itemId;
        const PrintOutcome outcome = m_routine->imprimir(r);
        QCOMPARE(outcome.status, PrintOutcome::Failed);
        QVERIFY2(outcome.reason.contains(reason), qPrintable(outcome.reason));
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(m_dialogs.notices.isEmpty());
        // The fixture's three items are all still present, so the Delete never ran.
        QCOMPARE(m_store->conexao.query(QStringLiteral("Select Count(*) As N From VX_Principal..rb_item")).value(0, QStringLiteral("N")).toInt(), 3);
    }

    void printerNotInstalledFailsWithItsName()
    {
        m_store->addSale(4711, 90817, {{QStringLiteral("Café"), 1, 10}});
        PrintRequest r = request(QStringLiteral("1_1"), QStringLiteral("4711"));
        r.printer = QStringLiteral("Impressora_Que_Nao_Existe");
        const PrintOutcome outcome = m_routine->imprimir(r);
        QCOMPARE(outcome.status, PrintOutcome::PrinterUnavailable);
        // A printer that is not installed must not mark the document printed.
        QVERIFY(!outcome.marksPrinted());
        QVERIFY2(outcome.reason.contains(QStringLiteral("\"Impressora_Que_Nao_Existe\" não está instalada")), qPrintable(outcome.reason));
        QVERIFY(m_dialogs.notices.isEmpty());
    }

    void previewOpensWindowAndPrintsNothing()
    {
        m_store->addSale(4711, 90817, {{QStringLiteral("Café"), 1, 10}});
        PrintRequest r = request(QStringLiteral("1_1"), QStringLiteral("4711"));
        r.preview = true;
        const PrintOutcome outcome = m_routine->imprimir(r);
        QCOMPARE(outcome.status, PrintOutcome::Printed);
        // With preview set, the report is switched to the screen device.
        QCOMPARE(m_report->deviceType(), Report::DeviceType::Screen);
        const QList<PreviewWindow *> previews = m_devices->openPreviews();
        QCOMPARE(previews.size(), 1);
        QVERIFY(previews.first()->isVisible());
        // The preview opens non-modal, so imprimir returns while the window stays open.
        QVERIFY(!previews.first()->isModal());
        QCOMPARE(previews.first()->pageCount(), 1);
        QVERIFY(previews.first()->document().pageText(0).contains(QStringLiteral("Venda nº 90817")));
        // The queue marks it printed: the window itself says so.
        QVERIFY(previews.first()->recordedBanner()->isVisible());
        QVERIFY(previews.first()->recordedBanner()->text().startsWith(
            QStringLiteral("Este documento foi registrado como impresso")));
        QVERIFY(!QDir(pdfFolder()).exists());
        // No PDF path is recorded either: the preview wrote nothing.
        QVERIFY(m_devices->lastPdfPath().isEmpty());
    }

    // The explorer's tables open on the connection given, and one that
    // cannot be read stops there with the server's message.
    void repositoryTablesOpenOrSayWhyNot()
    {
        // The module opens the explorer's tables on the connection it is given.
        TDMrb module(m_store->conexao);
        module.Base_Relatorio(m_store->conexao);
        QCOMPARE(module.repositoryConnection(), &m_store->conexao);
        // rb_table is dropped, so the next open must throw an AppError naming that table.
        m_store->conexao.execute(QStringLiteral("Drop Table rb_table"));
        try {
            module.Base_Relatorio(m_store->conexao);
            QFAIL("a missing repository table went unnoticed");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("rb_table")), qPrintable(error.message()));
        }
    }

    // Rows for each paper size and orientation, plus a roll.
    void pdfPageIsTheTemplatesPaper_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QSizeF>("sizeMm");
        QTest::newRow("A4 portrait") << QStringLiteral("A4") << false << QSizeF(210, 297);
        QTest::newRow("A4 landscape") << QStringLiteral("A4") << true << QSizeF(297, 210);
        QTest::newRow("A5 landscape") << QStringLiteral("A5") << true << QSizeF(210, 148);
        // 5 mm margins and one 20 mm band: a roll page is exactly that long.
        QTest::newRow("58 mm roll") << QStringLiteral("Roll") << false << QSizeF(58, 30);
    }
    void pdfPageIsTheTemplatesPaper()
    {
        QFETCH(QString, paper);
        QFETCH(bool, landscape);
        QFETCH(QSizeF, sizeMm);
        if (!PdfText::available())
            QSKIP("poppler-utils (pdftotext, pdfinfo) not installed");
        ReportTemplate t;
        t.page.paper = paper;
        // The width is set on every row, but the expected sizes show it matters only for the roll.
        t.page.widthMm = 58;
        t.page.orientation = landscape ? PageSetup::Orientation::Landscape : PageSetup::Orientation::Portrait;
        t.page.marginsMm = QMarginsF(5, 5, 5, 5);
        ReportElement label;
        label.rectMm = QRectF(0, 0, 40, 5);
        label.text = QStringLiteral("Folha");
        // A title band 20 mm tall holding one 40 × 5 mm label.
        t.bands.append({ReportBand::Kind::Title, 20, QString(), {label}, {}, {}, {}});
        QString error;
        QVERIFY2(m_report->setDefinition(t, &error), qPrintable(error));
        const QString pdf = m_store->path(QStringLiteral("page.pdf"));
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // No connection is passed because there are no data views.
        file.write(PdfOutput::toBytes(m_report->render(nullptr, printTime)));
        file.close();
        const QSizeF pt = PdfText::pageSizePt(pdf);
        // Millimetres become points as mm / 25.4 × 72, so 210 mm is about 595.3 pt. Each side may
        // be off by less than 1 pt.
        QVERIFY2(qAbs(pt.width() - sizeMm.width() / 25.4 * 72) < 1 && qAbs(pt.height() - sizeMm.height() / 25.4 * 72) < 1,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(pt.width()).arg(pt.height())));
        QVERIFY(PdfText::text(pdf).contains(QStringLiteral("Folha")));
    }

    // Borders frame a text or an image along the chosen sides only, in the
    // element's pen, around the rectangle as wrapped text grew it.
    void bordersFrameTheChosenSides_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("sides");
        using S = ReportElement::Side;
        // The mask for all four sides, used by rows that frame every side.
        const int all = (S::Left | S::Top | S::Right | S::Bottom).toInt();
        QTest::newRow("label without borders") << QStringLiteral("label") << 0;
        QTest::newRow("label, left and bottom") << QStringLiteral("label") << (S::Left | S::Bottom).toInt();
        QTest::newRow("expression, every side") << QStringLiteral("expression") << all;
        QTest::newRow("wrapped label, top and bottom") << QStringLiteral("wrapped") << (S::Top | S::Bottom).toInt();
        QTest::newRow("image, top and right") << QStringLiteral("image") << (S::Top | S::Right).toInt();
        QTest::newRow("null image from a field, every side") << QStringLiteral("null image") << all;
    }
    void bordersFrameTheChosenSides()
    {
        QFETCH(QString, content);
        QFETCH(int, sides);
        ReportTemplate t;
        t.page.marginsMm = QMarginsF(10, 10, 10, 10);
        ReportElement e;
        e.rectMm = QRectF(5, 4, 40, 20);
        // The side mask from the data row becomes the element's border flags.
        e.borders = ReportElement::Borders::fromInt(sides);
        e.penWidthMm = 0.5;
        e.align = ReportElement::Align::Center;
        e.text = QStringLiteral("x");
        if (content == QLatin1String("wrapped")) {
            e.text = QStringLiteral("palavra ").repeated(40);
            e.wordWrap = true;
        } else if (content == QLatin1String("expression")) {
            e.kind = ReportElement::Kind::Expression;
            e.expression = QStringLiteral("'x'");
        } else if (content == QLatin1String("image")) {
            e.kind = ReportElement::Kind::Image;
            e.imageData = pngOf(QSize(4, 2), Qt::yellow);
        } else if (content == QLatin1String("null image")) {
            e.kind = ReportElement::Kind::Image;
            // The view returns Null, so the image is null, yet its borders must still be drawn.
            t.dataViews.append({QStringLiteral("Logo"), QStringLiteral("Select Null As Foto"), QString()});
            e.dataView = QStringLiteral("Logo");
            e.column = QStringLiteral("Foto");
        }
        t.bands.append({ReportBand::Kind::Title, 30, QString(), {e}, {}, {}, {}});
        QString error;
        QVERIFY2(m_report->setDefinition(t, &error), qPrintable(error));
        const RenderedDocument doc = m_report->render(&m_store->conexao, printTime);

        // The frame starts as the element's rectangle shifted by the 10 mm margins. Any rendered
        // item that is not a line replaces it, so a box grown by wrapping is used instead.
        QRectF frame = e.rectMm.translated(10, 10);
        int lines = 0;
        for (const RenderedItem &item : doc.pages.first().items) {
            if (item.kind == RenderedItem::Kind::Line) {
                ++lines;
                QCOMPARE(item.penWidthMm, 0.5);
            } else {
                frame = item.rectMm;
            }
        }
        // One line item per chosen side. For example, Left|Bottom sets two bits, so two lines are
        // expected.
        QCOMPARE(lines, qPopulationCount(quint32(sides)));
        if (e.wordWrap)
            QVERIFY(frame.height() > e.rectMm.height() + 5);

        constexpr double dotsPerMm = 10;
        QImage page((doc.pageSizeMm * dotsPerMm).toSize(), QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            DocumentPainter::paintPage(painter, doc.pages.first(), dotsPerMm);
        }
        // Just outside each edge, a quarter along it: inside a border's
        // stroke, clear of the text and the image.
        const double out = 0.15;
        // Each sample point lies 0.15 mm (1.5 px) outside its edge. That is within the 0.5 mm pen,
        // which spreads 0.25 mm to either side of the edge.
        const QPointF left(frame.left() - out, frame.top() + frame.height() / 4);
        const QPointF top(frame.left() + frame.width() / 4, frame.top() - out);
        const QPointF right(frame.right() + out, frame.top() + frame.height() / 4);
        const QPointF bottom(frame.left() + frame.width() / 4, frame.bottom() + out);
        using S = ReportElement::Side;
        for (const auto &[side, mm] : {std::pair(S::Left, left), std::pair(S::Top, top), std::pair(S::Right, right),
                                       std::pair(S::Bottom, bottom)}) {
            const QPointF px = mm * dotsPerMm;
            // A sample darker than mid-gray counts as stroke, and it must be dark exactly when
            // that side is chosen.
            const bool dark = qGray(page.pixel(qFloor(px.x()), qFloor(px.y()))) < 128;
            QVERIFY2(dark == e.borders.testFlag(side),
                     qPrintable(QStringLiteral("side %1 at %2, %3 mm").arg(int(side)).arg(mm.x()).arg(mm.y())));
        }
    }

    void pdfFileNameIsSafe_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("stem");
        QTest::newRow("plain") << QStringLiteral("1_1-4711") << QStringLiteral("1_1-4711");
        // Each dot, slash, colon, asterisk and question mark becomes "-", so "../../" gives six
        // dashes and no path separator remains.
        QTest::newRow("path characters") << QStringLiteral("../../etc/x:y*z?") << QStringLiteral("------etc-x-y-z-");
        // The space, "ç" and "ã" each become "-", so letters outside plain ASCII are replaced as
        // well.
        QTest::newRow("accents and spaces") << QStringLiteral("Ordem ação") << QStringLiteral("Ordem-a--o");
        // An empty document name gives the stem "relatorio".
        QTest::newRow("empty") << QString() << QStringLiteral("relatorio");
    }
    void pdfFileNameIsSafe()
    {
        QFETCH(QString, document);
        QFETCH(QString, stem);
        QCOMPARE(PdfOutput::safeFileStem(document), stem);
    }

    // What a person reads when a PDF cannot be written: what happened and
    // what to do first, then the system's words.
    void pdfFolderFailureSaysWhatToDo_data()
    {
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("first"); // start of the text
        using P = PdfOutput::FolderProblem;
        // The folder is named as the system writes paths (\srv\pdf on Windows).
        const QString folder = QDir::toNativeSeparators(QStringLiteral("/srv/pdf"));
        QTest::newRow("no permission") << int(P::NoPermission)
                                       << QStringLiteral("O Bandeli não tem permissão para gravar na pasta \"%1\". "
                                                         "Peça ao responsável pelo computador").arg(folder);
        QTest::newRow("disk full") << int(P::DiskFull)
                                   << QStringLiteral("O disco da pasta \"%1\" está cheio. Libere espaço nele").arg(folder);
        // For any other problem, the text starts with the system's words.
        QTest::newRow("anything else: the system's words alone") << int(P::Other) << QStringLiteral("No such device");
    }
    void pdfFolderFailureSaysWhatToDo()
    {
        QFETCH(int, problem);
        QFETCH(QString, first);
        const QString system = QStringLiteral("No such device");
        // The folder is passed with forward slashes, while the expected text uses the system's own
        // separators.
        const QString text = PdfOutput::folderFailure(PdfOutput::FolderProblem(problem), QStringLiteral("/srv/pdf"), system);
        QVERIFY2(text.startsWith(first), qPrintable(text));
        // For Other, the system's words are the whole ending. For the other problems they follow
        // the label " Mensagem do sistema: ".
        QVERIFY2(text.endsWith(problem == int(PdfOutput::FolderProblem::Other) ? system
                                                                               : QStringLiteral(" Mensagem do sistema: ") + system),
                 qPrintable(text));
    }

    void pdfFolderThatIsAFileIsReported()
    {
        QTemporaryDir dir;
        // A regular file stands where a folder is expected, so the subfolder "pdf" cannot be
        // created inside it.
        const QString notAFolder = dir.filePath(QStringLiteral("arquivo"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        RenderedDocument doc;
        try {
            // Writing must throw a ReportError before anything is written. The empty document is
            // never reached.
            PdfOutput::writeToFolder(doc, notAFolder + QStringLiteral("/pdf"), QStringLiteral("1_1-1"), QDateTime::currentDateTime());
            QFAIL("a folder under a file was written");
        } catch (const ReportError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("não foi possível criar a pasta")), qPrintable(e.message()));
        }
    }
};

QTEST_MAIN(TestReportPrint)
#include "tst_report_print.moc"
