// What a person reads: Qt's own boxes and dialogs in Brazilian Portuguese,
// every text our code can put in a box or notice without English, boxes
// wide enough for their titles, and pictures of them for people to look at
// (written beside the test program, never into the sources).
#include "AppFixture.h"
#include "app/AppFonts.h"
#include "app/ClickableLabel.h"
#include "app/DialogTitleWidth.h"
#include "app/QtTranslations.h"
#include "app/WidgetDialogs.h"
#include "connection/Conexao.h"
#include "connection/NetworkList.h"
#include "connection/TSecuritySenhaMerkan.h"
#include "demo/DemoStore.h"
#include "connection/SqlValues.h"
#include "report/preview/PreviewWindow.h"
#include "report/devices/PrinterDevices.h"
#include "util/AppError.h"
#include "util/TGerais.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {
QString screenshotFolder()
{
    // The pictures go into a screenshots folder beside the test binary; mkpath creates it when it
    // is missing, and its result is not checked.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

// The text an action ends with: the message of the error it raises.
QString errorOf(const std::function<void()> &action)
{
    // Only AppError is caught, so any other exception escapes to the test that called this.
    try {
        action();
    } catch (const AppError &error) {
        return error.message();
    }
    // This marker text is what noEnglishInWhatABoxOrNoticeSays rejects as "raised no error".
    return QStringLiteral("(no error)");
}

// Words that would give English away in a sentence, none of which is
// Portuguese.
const QStringList englishWords = {
    QStringLiteral("the"),        QStringLiteral("is"),       QStringLiteral("not"),     QStringLiteral("cannot"),
    QStringLiteral("does"),       QStringLiteral("exist"),    QStringLiteral("error"),   QStringLiteral("failed"),
    QStringLiteral("open"),       QStringLiteral("empty"),    QStringLiteral("missing"), QStringLiteral("invalid"),
    QStringLiteral("connection"), QStringLiteral("statement"), QStringLiteral("key"),    QStringLiteral("found"),
    QStringLiteral("unable"),     QStringLiteral("file"),     QStringLiteral("folder"),  QStringLiteral("database"),
    QStringLiteral("was"),        QStringLiteral("sent"),     QStringLiteral("active"),  QStringLiteral("printer"),
};

RenderedDocument onePage()
{
    // A single 80 by 120 mm page with one line of text, shared by the printer row and the preview
    // rows.
    RenderedDocument doc;
    doc.pageSizeMm = QSizeF(80, 120);
    RenderedItem text;
    text.rectMm = QRectF(5, 5, 70, 10);
    text.text = QStringLiteral("Cupom 4711");
    // The inner braces build the page's item list holding just this one text.
    doc.pages.append(RenderedPage{{text}});
    return doc;
}
}

class TestAppLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardButtonsSpeakPortuguese();
    void boxesAreWideEnoughForTheirTitles_data();
    void boxesAreWideEnoughForTheirTitles();
    void picturesOfABoxAndAFileDialog();
    void riskyQuestionsAnswerNoToEnterAndEscape_data();
    void riskyQuestionsAnswerNoToEnterAndEscape();
    void boldTextsDrawBold();
    void minimiseStripLooksClickable();
    void noEnglishInWhatABoxOrNoticeSays_data();
    void noEnglishInWhatABoxOrNoticeSays();
};

void TestAppLook::initTestCase()
{
    // The test runs with whatever language the machine has; the program
    // speaks Portuguese all the same.
    QVERIFY2(QtTranslations::install(), "Qt's pt_BR translations are not installed (qt6-translations-l10n)");
    // The title-width rows below measure the boxes after this install and the font setup.
    DialogTitleWidth::install();
    AppFonts::setup();
}

void TestAppLook::standardButtonsSpeakPortuguese()
{
    auto box = WidgetDialogs::makeBox(DialogIcon::Question, QStringLiteral("Confirmar?"), QStringLiteral("Atenção!"),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    const auto textOf = [&](QMessageBox::StandardButton button) {
        // The '&' that marks a keyboard shortcut is removed, so "&Sim" compares as "Sim".
        return box->button(button)->text().remove(QLatin1Char('&'));
    };
    QCOMPARE(textOf(QMessageBox::Yes), QStringLiteral("Sim"));
    QCOMPARE(textOf(QMessageBox::No), QStringLiteral("Não"));
    QCOMPARE(textOf(QMessageBox::Cancel), QStringLiteral("Cancelar"));
}

void TestAppLook::boxesAreWideEnoughForTheirTitles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("close question") << QStringLiteral("Confirmar?") << QStringLiteral("Fechar aplicativo!");
    QTest::newRow("chooser's close question") << QStringLiteral("Confirmar fechamento do Módulo?")
                                              << QStringLiteral("Atenção!");
    QTest::newRow("long title, short text") << QStringLiteral("Sim?")
                                            << QStringLiteral("Vendrix - Editor de Relatórios");
    // A prompt made by Qt itself, as the preview's printer choice is.
    QTest::newRow("input prompt") << QString() << QStringLiteral("Imprimir");
}

void TestAppLook::boxesAreWideEnoughForTheirTitles()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    std::unique_ptr<QDialog> box;
    if (text.isEmpty()) {
        auto *prompt = new QInputDialog;
        prompt->setWindowTitle(title);
        prompt->setLabelText(QStringLiteral("Impressora:"));
        prompt->setComboBoxItems({QStringLiteral("Balcao")});
        box.reset(prompt);
    } else {
        box = WidgetDialogs::makeQuestionBox(text, title);
    }
    // The box is shown before its width is read.
    box->show();
    QFont bold = box->font();
    bold.setBold(true);
    // The window manager draws "title - program" in the bar, with its own
    // buttons beside it.
    const int needed = QFontMetrics(bold).horizontalAdvance(title + QStringLiteral(" - Bandeli")) + 100;
    QVERIFY2(box->width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(needed)));
}

void TestAppLook::riskyQuestionsAnswerNoToEnterAndEscape_data()
{
    QTest::addColumn<bool>("risky");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    // A risky question answers No to both keys, and a plain one answers Yes to Enter and No to
    // Escape.
    QTest::newRow("risky, Enter") << true << int(Qt::Key_Return) << int(QMessageBox::No);
    QTest::newRow("risky, Escape") << true << int(Qt::Key_Escape) << int(QMessageBox::No);
    QTest::newRow("plain, Enter") << false << int(Qt::Key_Return) << int(QMessageBox::Yes);
    QTest::newRow("plain, Escape") << false << int(Qt::Key_Escape) << int(QMessageBox::No);
}

void TestAppLook::riskyQuestionsAnswerNoToEnterAndEscape()
{
    QFETCH(bool, risky);
    QFETCH(int, key);
    QFETCH(int, answer);
    const QString text = QStringLiteral("Apagar a pasta \"Vazia\", dentro de \"Bandeli\"?");
    auto box = risky ? WidgetDialogs::makeRiskyQuestionBox(text, QStringLiteral("Bandeli"))
                     : WidgetDialogs::makeQuestionBox(text, QStringLiteral("Bandeli"));
    box->show();
    // Waiting for exposure lets focus settle before the focused button is checked.
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // In a risky box the No button must hold focus, which is why Enter picks No.
    if (risky)
        QCOMPARE(QApplication::focusWidget(), box->button(QMessageBox::No));
    QTest::keyClick(box.get(), Qt::Key(key));
    // The clicked button is mapped back to its standard button so it can be compared with the
    // row's answer.
    QCOMPARE(box->standardButton(box->clickedButton()), QMessageBox::StandardButton(answer));
}

void TestAppLook::picturesOfABoxAndAFileDialog()
{
    const QString folder = screenshotFolder();
    auto box = WidgetDialogs::makeQuestionBox(QStringLiteral("Confirmar?"), QStringLiteral("Fechar aplicativo!"));
    box->show();
    // QVERIFY fails if the PNG cannot be written.
    QVERIFY(box->grab().save(folder + QStringLiteral("/question-box.png")));

    // The file dialog the preview's export and the explorer use, Qt's own
    // (no desktop's native one is there to speak for it).
    QFileDialog dialog(nullptr, QStringLiteral("Exportar para PDF"), QDir::tempPath(),
                       QStringLiteral("Documentos PDF (*.pdf)"));
    // Turning off the native dialog forces Qt's widget dialog, whose labels and buttons can be
    // found as children.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.resize(640, 420);
    dialog.show();
    // The short wait gives the dialog time to lay itself out and fill its view before it is
    // grabbed.
    QTest::qWait(50);
    QVERIFY(dialog.grab().save(folder + QStringLiteral("/file-dialog.png")));
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        labels << button->text();
    // Joining the texts with '|' lets "Cancel|" match a button that reads exactly "Cancel" while
    // "Cancelar|" does not match.
    const QString all = labels.join(QLatin1Char('|'));
    QVERIFY2(!all.contains(QStringLiteral("Look in")) && !all.contains(QStringLiteral("File name"))
                 && !all.contains(QStringLiteral("Cancel|")),
             qPrintable(all));
    QVERIFY2(all.contains(QStringLiteral("Cancelar")), qPrintable(all));
#ifdef Q_OS_WIN
    // Windows calls a folder by its own name, "File Folder".
    QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Pasta de arquivos"));
#else
    // QFileIconProvider's type name for a folder has to come out in Portuguese as well.
    QCOMPARE(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Pasta"));
#endif
}

namespace {
// The ink a text takes in a font: a bold face takes clearly more.
qint64 inkOf(const QString &text, const QFont &font)
{
    // Text is drawn in black on a white 200 by 30 grey image, and each pixel adds 255 minus its
    // value, so white adds 0 and full black adds 255; anything past 200 pixels is cut off.
    QImage image(200, 30, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(2, 22, text);
    }
    qint64 total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            total += 255 - image.constScanLine(y)[x];
    return total;
}
}

void TestAppLook::boldTextsDrawBold()
{
    AppFixture f;
    auto window = f.makeWindow();
    // A bold face that draws like the regular one (as Wine's Tahoma Bold
    // does) would leave the layout's bold texts looking plain.
    for (const QLabel *label : {window->Label1, window->Label2, static_cast<QLabel *>(window->PnlMinimizar)}) {
        QFont regular = label->font();
        regular.setBold(false);
        // The plain face keeps the label's size but drops bold and uses AppFonts::tahoma(), so
        // only the weight differs.
        regular.setFamily(AppFonts::tahoma());
        // Each label has to ask for bold before its ink is compared.
        QVERIFY(label->font().bold());
        const qint64 bold = inkOf(label->text(), label->font());
        const qint64 plain = inkOf(label->text(), regular);
        // Bold must draw more than 15% more ink: a plain total of 10000 needs a bold total above
        // 11500.
        QVERIFY2(double(bold) > double(plain) * 1.15, qPrintable(QStringLiteral("%1: %2 / %3").arg(label->text()).arg(bold).arg(plain)));
    }
}

void TestAppLook::minimiseStripLooksClickable()
{
    AppFixture f;
    auto window = f.makeWindow();
    window->show();
    ClickableLabel &strip = *window->PnlMinimizar;
    QCOMPARE(strip.cursor().shape(), Qt::PointingHandCursor);
    const QColor rest = strip.palette().color(QPalette::Window);
    // The enter event is sent straight to the strip instead of moving a real pointer; its local,
    // window and screen positions are all (5,5).
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&strip, &enter);
    QVERIFY(strip.hovered());
    // Hovering must turn on background filling and change the Window colour, or the new colour
    // would never be painted.
    QVERIFY(strip.autoFillBackground());
    QVERIFY(strip.palette().color(QPalette::Window) != rest);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&strip, &leave);
    QVERIFY(!strip.hovered());
    // Leaving the strip must restore exactly the resting colour.
    QCOMPARE(strip.palette().color(QPalette::Window), rest);
}

void TestAppLook::noEnglishInWhatABoxOrNoticeSays_data()
{
    QTest::addColumn<QString>("text");
    // The temporary folder only lives while the rows are built, so each text has to be captured
    // here.
    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("nenhuma"));
    const QString noDatabases = dir.filePath(QStringLiteral("vazia"));
    // This folder exists but holds no databases, which sets it apart from missingFolder, a path
    // that is never created.
    QDir().mkpath(noDatabases);
    // Opens the embedded store for a folder and returns the error message it raises; the rows add
    // the connect prefix so the whole sentence is checked.
    const auto openEmbedded = [](const QString &folder) {
        return errorOf([&] {
            Conexao conexao;
            conexao.setServer(DemoStore::serverFor(folder));
            conexao.open();
        });
    };

    // The results are discarded, because only the error each call raises is of interest.
    QTest::newRow("empty key") << errorOf([] { static_cast<void>(SqlValues::key(QString())); });
    QTest::newRow("key that is no number") << errorOf([] { static_cast<void>(SqlValues::key(QStringLiteral("12a"))); });
    QTest::newRow("bad template code") << errorOf([] { static_cast<void>(SqlValues::templateCode(QStringLiteral("1;2"))); });
    QTest::newRow("invalid date") << errorOf([] { static_cast<void>(SqlValues::dateText(QDate())); });
    QTest::newRow("statement on a closed connection")
        << errorOf([] { static_cast<void>(Conexao().query(QStringLiteral("Select 1"))); });
    QTest::newRow("helper without a connection")
        << errorOf([] { static_cast<void>(TGerais().Busca_Filial(QStringLiteral("1"), QStringLiteral("Nome"))); });
    QTest::newRow("embedded folder missing") << QStringLiteral("Erro ao conectar-se: ") + openEmbedded(missingFolder);
    QTest::newRow("embedded folder without databases") << QStringLiteral("Erro ao conectar-se: ") + openEmbedded(noDatabases);
    // A default ResultSet has no rows and no columns, so asking for Nome has to raise an error.
    QTest::newRow("unknown field") << errorOf([] { ResultSet().value(0, QStringLiteral("Nome")); });
    QTest::newRow("password that does not decode")
        << errorOf([] { TSecuritySenhaMerkan::Decriptar(QStringLiteral("ç&#99999999999;")); });
    // A directory is given where a list file is expected, so the error text of the read is
    // collected.
    QTest::newRow("network list that cannot be read") << NetworkList::readFile(dir.path()).error;
    // No printer has this name, so the print fails and its reason becomes the row.
    QTest::newRow("printer not installed")
        << PrinterDevices().print(onePage(), QStringLiteral("Nenhuma_Impressora_Assim"), QStringLiteral("Cupom")).reason;

    // The chooser's boxes for a list that offers no network.
    for (const bool exists : {false, true}) {
        AppFixture f;
        // With exists true, the list is an empty file that was written out; with exists false, it
        // is a path that is never created.
        const QString path = exists ? f.writeFile(QByteArray()) : f.dir.filePath(QStringLiteral("nenhum.txt"));
        auto window = f.makeWindow(path);
        // FormCreate runs the chooser, and the fixture's dialogs record each message instead of
        // showing it.
        window->FormCreate();
        // value(0) gives an empty string when no box appeared, and the test then fails on the
        // emptiness check.
        QTest::newRow(exists ? "chooser: empty list" : "chooser: missing list") << f.dialogs.messages.value(0);
    }

    // The preview's own boxes.
    {
        ScriptedDialogs dialogs;
        // The scripted dialogs record the preview's boxes, and installing nullptr afterwards
        // removes them.
        UserDialogs::install(&dialogs);
        auto *preview = new PreviewWindow(onePage(), QStringLiteral("Cupom"));
        preview->setPrinterNames({QStringLiteral("Balcao")});
        // The chooser always answers Balcao, and the print function always refuses with a
        // Portuguese reason, so any English in the box could only come from the preview's own
        // wording.
        preview->setPrinterChooser([](QWidget *, const QStringList &, const QString &) { return QStringLiteral("Balcao"); });
        preview->setPrintFunction([](const RenderedDocument &, const QString &printer, const QString &) {
            return PrintOutcome{PrintOutcome::PrinterUnavailable,
                                QStringLiteral("a impressora \"%1\" recusou o trabalho").arg(printer)};
        });
        preview->printDocument();
        // The chosen file lies inside missingFolder, which does not exist, so the export has to
        // fail.
        preview->setSaveFileChooser([&](QWidget *, const QString &) { return missingFolder + QStringLiteral("/x.pdf"); });
        preview->exportPdf();
        delete preview;
        UserDialogs::install(nullptr);
        // The recorded messages keep their order: message 0 comes from printing and message 1 from
        // exporting.
        QTest::newRow("preview: print refused") << dialogs.messages.value(0);
        QTest::newRow("preview: export to a folder that does not exist") << dialogs.messages.value(1);
    }
}

void TestAppLook::noEnglishInWhatABoxOrNoticeSays()
{
    QFETCH(QString, text);
    // An empty text means the action produced no message at all.
    QVERIFY(!text.isEmpty());
    QVERIFY2(text != QLatin1String("(no error)"), "the action raised no error");
    // Paths and names inside the text are not sentences; a word is a run of
    // letters between non-letters.
    const QStringList words = text.toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}]+")), Qt::SkipEmptyParts);
    // Only whole words are compared, so a word such as "notas" does not match "not".
    for (const QString &english : englishWords)
        QVERIFY2(!words.contains(english), qPrintable(QStringLiteral("\"%1\" in: %2").arg(english, text)));
}

// The environment is prepared before the application object, as the
// program does.
int main(int argc, char **argv)
{
    QtTranslations::prepareEnvironment();
    QApplication application(argc, argv);
    TestAppLook test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app_look.moc"
