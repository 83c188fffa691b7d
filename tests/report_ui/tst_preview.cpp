// The preview window: its toolbar moves through the pages, zooms and fits,
// prints on the printer the user picks (the queue's proposed), exports the
// same pages as PDF, and closes on Esc and Ctrl+W. A picture of it is
// written beside the test program for people to look at.
#include "report/devices/PrinterDevices.h"
#include "report/preview/PreviewWindow.h"
#include "tests/report/PdfText.h"
#include "util/UserDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {
// An A4 document of three pages, each saying which it is.
RenderedDocument threePages()
{
    // The page size is in millimetres, so 210 × 297 is a portrait A4 sheet; zoomsAndFits relies on
    // that, because fitting a page taller than wide gives a smaller zoom than fitting its width.
    RenderedDocument doc;
    doc.pageSizeMm = QSizeF(210, 297);
    // Each page gets one text item at the same rectangle, numbered 1 to 3, so the exported PDF and
    // the page label can tell the pages apart.
    for (int i = 1; i <= 3; ++i) {
        RenderedItem text;
        text.rectMm = QRectF(20, 20, 170, 12);
        text.text = QStringLiteral("Página de teste %1").arg(i);
        text.font.setPointSize(14);
        doc.pages.append(RenderedPage{{text}});
    }
    return doc;
}

// Looks the action up by its visible text in the toolbar's action list; the first match wins.
// qFatal stops the whole run if no action has that text, so a renamed button fails at once instead
// of through a null pointer.
QAction *actionNamed(PreviewWindow &window, const QString &text)
{
    for (QAction *action : window.toolBar()->actions())
        if (action->text() == text)
            return action;
    qFatal("no action %s", qPrintable(text));
}
}

// QtTest runs the slots in declaration order and calls init before and cleanup after each one; the
// slots ending in _data supply the rows for the slot of the same name.
class TestPreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void navigatesThePages();
    void zoomsAndFits();
    void printsOnTheChosenPrinter_data();
    void printsOnTheChosenPrinter();
    void printsThroughWhatTheDevicesInstall();
    void exportWritesAPdfOfTheSamePages();
    void closesOnEscAndCtrlW_data();
    void closesOnEscAndCtrlW();
    void opensWithinTheScreenFittedToWidth();

private:
    // Stands in for every user dialog while installed; the tests check that its messages list
    // stays empty, which proves no error box was raised.
    ScriptedDialogs m_dialogs;
};

void TestPreview::init()
{
    // Reset first, so scripted answers and recorded messages from the previous slot do not carry
    // over.
    m_dialogs = ScriptedDialogs();
    UserDialogs::install(&m_dialogs);
}

// The installed pointer refers to this object's member, so it is cleared after every slot.
void TestPreview::cleanup() { UserDialogs::install(nullptr); }

void TestPreview::navigatesThePages()
{
    // The window is made on the heap and deleted by hand at the end of the slot; showFitted shows
    // it with the page fitted.
    auto *window = new PreviewWindow(threePages(), QStringLiteral("Teste"));
    window->showFitted();
    auto *label = window->findChild<QLabel *>(QStringLiteral("pageLabel"));
    QCOMPARE(label->text(), QStringLiteral("página 1 de 3"));
    // On the first page the step-back action is disabled.
    QVERIFY(!actionNamed(*window, QStringLiteral("‹"))->isEnabled());

    // Each row: the action, the page it leads to (from page 1).
    const QList<QPair<QString, int>> steps = {
        {QStringLiteral("›"), 2}, {QStringLiteral("›"), 3}, {QStringLiteral("›"), 3}, // stays on the last
        {QStringLiteral("«"), 1}, {QStringLiteral("»"), 3}, {QStringLiteral("‹"), 2},
    };
    // currentPage is counted from 0 while the label counts from 1, hence page - 1. The third "›"
    // row checks that stepping forward on the last page leaves it on page 3.
    for (const auto &[action, page] : steps) {
        actionNamed(*window, action)->trigger();
        QCOMPARE(window->currentPage(), page - 1);
        QCOMPARE(label->text(), QStringLiteral("página %1 de 3").arg(page));
    }
    // The keys do the same.
    window->activateWindow();
    // The window is made active before the keys are sent. End, Home and PageDown should give
    // indexes 2, 0 and 1, the same pages the », « and › actions lead to.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_End);
    QCOMPARE(window->currentPage(), 2);
    QTest::keyClick(window, Qt::Key_Home);
    QCOMPARE(window->currentPage(), 0);
    QTest::keyClick(window, Qt::Key_PageDown);
    QCOMPARE(window->currentPage(), 1);
    // Once PageDown leaves page 1, the step-back action is enabled again.
    QVERIFY(actionNamed(*window, QStringLiteral("‹"))->isEnabled());

    // A picture of the toolbar over page 2, for people to look at.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    // mkpath also returns true when the folder already exists, so repeated runs keep passing and
    // overwrite the same pictures.
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window->grab().save(folder + QStringLiteral("/preview.png")));
    QVERIFY(window->toolBar()->grab().save(folder + QStringLiteral("/preview-toolbar.png")));
    delete window;
}

void TestPreview::zoomsAndFits()
{
    auto *window = new PreviewWindow(threePages(), QStringLiteral("Teste"));
    // The size is set before showFitted so that the width fit is computed for a known 900 × 700
    // window.
    window->resize(900, 700);
    window->showFitted();
    QCOMPARE(window->fit(), PreviewWindow::Fit::Width);
    // The width-fitted zoom is kept as the reference that the later zoom steps are compared with.
    const double widthZoom = window->zoom();
    window->zoomIn();
    // Any manual zoom step leaves the fit mode and switches it to Fit::None.
    QCOMPARE(window->fit(), PreviewWindow::Fit::None);
    QVERIFY(window->zoom() > widthZoom);
    window->zoomOut();
    // Two steps out against one step in leave the zoom below the width fit.
    window->zoomOut();
    QVERIFY(window->zoom() < widthZoom);
    window->fitPage();
    // A whole A4 page is taller than wide: fitting the page shows it smaller
    // than fitting the width does.
    QVERIFY(window->zoom() < widthZoom);
    window->fitWidth();
    // An exact comparison of doubles: with the window size unchanged, fitting the width again must
    // give the very same factor as the first fit.
    QCOMPARE(window->zoom(), widthZoom);
    delete window;
}

void TestPreview::printsOnTheChosenPrinter_data()
{
    QTest::addColumn<QString>("queuePrinter");
    QTest::addColumn<QString>("proposed");
    // Each row gives the printer the queue owns, the preselection the chooser should receive, and
    // what the chooser answers.
    QTest::addColumn<QString>("choice"); // empty: the user cancels
    QTest::newRow("queue's printer proposed, taken") << "Expedicao" << "Expedicao" << "Expedicao";
    QTest::newRow("another one chosen") << "Expedicao" << "Expedicao" << "Balcao";
    QTest::newRow("cancelled: nothing printed") << "Expedicao" << "Expedicao" << "";
    // With no queue printer (an empty fourth constructor argument) nothing is preselected, so the
    // chooser gets an empty string.
    QTest::newRow("no queue printer (explorer)") << "" << "" << "Balcao";
}

void TestPreview::printsOnTheChosenPrinter()
{
    QFETCH(QString, queuePrinter);
    QFETCH(QString, proposed);
    QFETCH(QString, choice);
    // The fourth argument is the queue's printer, which the print action proposes to the chooser;
    // nullptr is the parent.
    auto *window = new PreviewWindow(threePages(), QStringLiteral("Teste"), nullptr, queuePrinter);
    window->setPrinterNames({QStringLiteral("Balcao"), QStringLiteral("Expedicao")});
    QString offered;
    QStringList listed;
    // Replaces the printer dialog. It records what it was shown and returns the row's choice; an
    // empty return means the user cancelled.
    window->setPrinterChooser([&](QWidget *, const QStringList &printers, const QString &preselected) {
        listed = printers;
        offered = preselected;
        return choice;
    });
    QStringList printedOn;
    int pages = 0;
    // Replaces the real printing. It records the printer and the page count and reports success,
    // so the window has nothing to complain about. The third argument is unused here.
    window->setPrintFunction([&](const RenderedDocument &doc, const QString &printer, const QString &) {
        printedOn << printer;
        pages = int(doc.pages.size());
        return PrintOutcome::printed();
    });
    actionNamed(*window, QStringLiteral("Imprimir…"))->trigger();
    // The chooser receives the names in the order given to setPrinterNames.
    QCOMPARE(listed, (QStringList{QStringLiteral("Balcao"), QStringLiteral("Expedicao")}));
    QCOMPARE(offered, proposed);
    // A cancelled choice must not reach the print function at all.
    QCOMPARE(printedOn, choice.isEmpty() ? QStringList() : QStringList{choice});
    if (!choice.isEmpty())
        QCOMPARE(pages, 3);
    // Cancelling is silent: no message box is raised in any row.
    QVERIFY(m_dialogs.messages.isEmpty());
    delete window;
}

// The preview does not know the devices: until they install their print,
// only a PDF folder prints; afterwards every preview prints through them.
void TestPreview::printsThroughWhatTheDevicesInstall()
{
    // Holds only while nothing earlier in this process has installed a default print function; no
    // slot declared before this one builds a PrinterDevices.
    QVERIFY(!PreviewWindow::hasDefaultPrintFunction());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A printer name made of the "PDF:" prefix and a folder. With no default print function
    // installed, printing to it must leave exactly one PDF in that folder.
    const QString pdfPrinter = QStringLiteral("PDF:") + folder.path();
    // Each call builds a window whose chooser accepts the proposed printer, so the print goes
    // straight to the printer passed in.
    auto print = [&](const QString &printer) {
        auto *window = new PreviewWindow(threePages(), QStringLiteral("Teste"), nullptr, printer);
        window->setPrinterNames({printer});
        window->setPrinterChooser([&](QWidget *, const QStringList &, const QString &proposed) { return proposed; });
        actionNamed(*window, QStringLiteral("Imprimir…"))->trigger();
        delete window;
    };
    print(pdfPrinter);
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(), 1);
    QVERIFY(m_dialogs.messages.isEmpty());

    { PrinterDevices devices; }
    QVERIFY(PreviewWindow::hasDefaultPrintFunction());
    QStringList printedOn;
    // The installed function is swapped for one that only records, so no real device is used for
    // "Balcao".
    PreviewWindow::setDefaultPrintFunction([&](const RenderedDocument &, const QString &printer, const QString &) {
        printedOn << printer;
        return PrintOutcome::printed();
    });
    print(QStringLiteral("Balcao"));
    // Set back to an empty function, because the recording lambda captures printedOn from this
    // stack frame.
    PreviewWindow::setDefaultPrintFunction({});
    QCOMPARE(printedOn, QStringList{QStringLiteral("Balcao")});
    QVERIFY(m_dialogs.messages.isEmpty());
}

void TestPreview::exportWritesAPdfOfTheSamePages()
{
    // PdfText depends on the external poppler tools, so the slot is skipped where they are absent.
    if (!PdfText::available())
        QSKIP("poppler-utils (pdfinfo) is not installed");
    QTemporaryDir dir;
    auto *window = new PreviewWindow(threePages(), QStringLiteral("Teste"));
    QString proposed;
    // Replaces the save dialog: it records the proposed path and answers with a name that has no
    // extension; exportPdf must append ".pdf" itself.
    window->setSaveFileChooser([&](QWidget *, const QString &path) {
        proposed = path;
        return dir.filePath(QStringLiteral("saida")); // the extension is added
    });
    const QString written = window->exportPdf();
    QCOMPARE(written, dir.filePath(QStringLiteral("saida.pdf")));
    // The proposed file name is taken from the window's title, "Teste".
    QVERIFY(proposed.endsWith(QStringLiteral("Teste.pdf")));
    // The export holds the same three pages as the preview; the text of the last page must appear
    // in it.
    QCOMPARE(PdfText::pages(written), 3);
    QVERIFY(PdfText::text(written).contains(QStringLiteral("Página de teste 3")));
    QVERIFY(m_dialogs.messages.isEmpty());
    delete window;
}

void TestPreview::closesOnEscAndCtrlW_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Keys and modifiers are stored as int so the data table can hold them.
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier);
}

void TestPreview::closesOnEscAndCtrlW()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // A QPointer goes null when the window deletes itself, where a raw pointer would dangle.
    QPointer<PreviewWindow> window = new PreviewWindow(threePages(), QStringLiteral("Teste"));
    window->showFitted();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The key is sent to the window itself, after waiting for it to become active. QTRY_VERIFY
    // then polls the event loop until the deletion has happened.
    QTest::keyClick(window.data(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // It deletes itself once closed.
    QTRY_VERIFY(window.isNull());
}

void TestPreview::opensWithinTheScreenFittedToWidth()
{
    auto *window = new PreviewWindow(threePages(), QStringLiteral("Teste"));
    window->showFitted();
    // availableGeometry leaves out areas such as the taskbar, and frameGeometry includes the title
    // bar and borders, so the whole window must fit in the usable part of the screen.
    const QRect area = window->screen()->availableGeometry();
    QVERIFY(area.contains(window->frameGeometry()));
    QCOMPARE(window->fit(), PreviewWindow::Fit::Width);
    // Fitted to width: the page fills the room across, well over half size.
    QVERIFY2(window->zoom() > 0.8, qPrintable(QString::number(window->zoom())));
    delete window;
}

// QTEST_MAIN supplies main and the application object; the .moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPreview)
#include "tst_preview.moc"
