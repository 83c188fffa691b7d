// The main window on its own: the first show, the tabs that follow the
// printers, the close and minimise controls, Ctrl+R, and pictures of both
// windows for people to look at.
#include "AppFixture.h"
#include "app/AboutBox.h"
#include "app/AppFonts.h"
#include "app/ClickableLabel.h"
#include "app/Guia1Page.h"
#include "app/Guia2Page.h"
#include "app/QueueGrid.h"
#include "app/SessionEnd.h"
#include "app/TFrmEscolhaRede.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "util/AppError.h"
#include "util/Clock.h"
#include "util/DayRollover.h"
#include "util/ErrorNotices.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QScopeGuard>
#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <csignal>

namespace {
// Whether each queue's tab is shown in PgCtrl.
struct Visibility {
    bool tab1;
    bool tab2;
};

Visibility tabsOf(TfrmBandeli &window)
{
    return {window.PgCtrl->isTabVisible(window.PgCtrl->indexOf(window.TabGuia1)),
            window.PgCtrl->isTabVisible(window.PgCtrl->indexOf(window.TabGuia2))};
}

// Covers all six queue timers, the auto-print ones included, so false means neither queue fetches,
// lists or prints.
bool anyTimerOn(TfrmBandeli &w)
{
    for (QTimer *t : {&w.guia1().TimeGuia1Buscar_Ped, &w.guia1().TimeGuia1Listar_Reg, &w.guia1().TimeAuto_Impressora1,
                      &w.guia2().TimeGuia2Buscar_Ped, &w.guia2().TimeGuia2Listar_Reg, &w.guia2().TimeAuto_Impressora2})
        if (t->isActive())
            return true;
    return false;
}

// Builds a query result whose rows follow the order of the given columns.
ResultSet sampleList(const QStringList &columns, const QList<QVariantList> &rows) { return ResultSet(columns, rows); }
}

class TestAppWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppFonts::setup(); }
    void dockedToTheRightEdgeAtFullHeight();
    void tabsFollowThePrinters_data();
    void tabsFollowThePrinters();
    void firstShowStopsEarlyAndLeavesTheWindowIdle_data();
    void firstShowStopsEarlyAndLeavesTheWindowIdle();
    void closePictureAsksFirst_data();
    void closePictureAsksFirst();
    void closingTheWindowEndsWithoutAsking();
    void minimiseStrip();
    void ctrlROpensTheRepository_data();
    void ctrlROpensTheRepository();
    void repositoryErrorsShowInAPlainBox_data();
    void repositoryErrorsShowInAPlainBox();
    void gridsShowTheQueuesLists();
    void pickersOnTodayFollowMidnight();
    void tabWalksThroughTheControlsAndLeavesTheGrids();
    void ctrlTabSwitchesTabs();
    void enterOrSpaceOnARowAsksAndPrints_data();
    void enterOrSpaceOnARowAsksAndPrints();
    void refreshKeepsTheChosenEntry_data();
    void refreshKeepsTheChosenEntry();
    void refreshKeepsTheRowsInView();
    void stopSignalDuringAPrintEndsAfterItsMark_data();
    void stopSignalDuringAPrintEndsAfterItsMark();
    void tabsNameTheirPrinterAndItsState_data();
    void tabsNameTheirPrinterAndItsState();
    void spoolerStatesReadFromCups();
    void previewBannerOnBothTabs();
    void aboutTellsVersionFoldersAndServer();
    void aboutNamesTheDataFolderInUse();
    void gridsFitTheNarrowWindow();
    void picturesOfBothWindows();
};

// The window sits against the right edge of the available area at full height, 292 wide,
// frameless, and drawn at 230 of 255 opacity (qRound of opacity times 255).
void TestAppWindow::dockedToTheRightEdgeAtFullHeight()
{
    AppFixture f;
    auto window = f.makeWindow();
    window->show();
    const QRect area = window->screen()->availableGeometry();
    QCOMPARE(window->geometry().right(), area.right());
    QCOMPARE(window->geometry().top(), area.top());
    QCOMPARE(window->height(), area.height());
    QCOMPARE(window->width(), 292);
    QVERIFY(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(qRound(window->windowOpacity() * 255), 230);

    // Contents wider than the design (as larger fonts at a higher DPI make
    // them): placed from the width it is drawn at, none of it off screen.
    window->Label2->setText(QStringLiteral("V. 1.1.0.0 compilação de teste"));
    window->hide();
    window->show();
    QVERIFY2(window->width() > 292, qPrintable(QString::number(window->width())));
    QCOMPARE(window->geometry().right(), area.right());
    QVERIFY(area.contains(window->geometry()));
}

void TestAppWindow::tabsFollowThePrinters_data()
{
    QTest::addColumn<QString>("printer1");
    QTest::addColumn<QString>("printer2");
    // An empty printer hides that queue's tab and keeps its timers off; a "PDF:" folder counts as
    // a printer.
    QTest::newRow("no printer row: both hidden, nothing runs") << QString() << QString();
    QTest::newRow("only queue 2") << QString() << QStringLiteral("Expedicao");
    QTest::newRow("only queue 1") << QStringLiteral("Balcao") << QString();
    QTest::newRow("both") << QStringLiteral("Balcao") << QStringLiteral("PDF:/tmp/x");
}

void TestAppWindow::tabsFollowThePrinters()
{
    QFETCH(QString, printer1);
    QFETCH(QString, printer2);
    AppFixture f;
    f.db.printerGuia1 = printer1;
    f.db.printerGuia2 = printer2;
    auto window = f.makeWindow();
    f.dm->Conexao.open();
    window->show();

    QVERIFY(window->firstShowDone());
    QCOMPARE(window->state().Impressora_Guia1, printer1);
    QCOMPARE(window->state().Impressora_Guia2, printer2);
    const Visibility tabs = tabsOf(*window);
    QCOMPARE(tabs.tab1, !printer1.isEmpty());
    QCOMPARE(tabs.tab2, !printer2.isEmpty());
    // Only the fetch and list timers follow the printers after the first show; the print timers
    // stay off.
    QCOMPARE(window->guia1().TimeGuia1Buscar_Ped.isActive(), !printer1.isEmpty());
    QCOMPARE(window->guia1().TimeGuia1Listar_Reg.isActive(), !printer1.isEmpty());
    QCOMPARE(window->guia2().TimeGuia2Buscar_Ped.isActive(), !printer2.isEmpty());
    QCOMPARE(window->guia2().TimeGuia2Listar_Reg.isActive(), !printer2.isEmpty());
    // The print timers are the queues' own business.
    QVERIFY(!window->guia1().TimeAuto_Impressora1.isActive());
    QVERIFY(!window->guia2().TimeAuto_Impressora2.isActive());
    QVERIFY(f.dialogs.messages.isEmpty());
    // The strip and "Minimizar" stay whatever the tabs do.
    QVERIFY(window->PnlMinimizar->isVisible());
    QVERIFY(window->Panel1->isVisible());
}

void TestAppWindow::firstShowStopsEarlyAndLeavesTheWindowIdle_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("failOn");        // statement text that fails
    QTest::addColumn<bool>("upkeepFails");
    QTest::addColumn<QString>("expectedBox");
    // "connection closed" sends no statement and shows no box; a failing query shows the
    // database's message; an upkeep that throws shows the AppError's text.
    QTest::newRow("connection closed") << false << QString() << false << QString();
    QTest::newRow("no queue tables") << true << QStringLiteral("VX_Bandeli_Impressoras") << false
                                     << QStringLiteral("Invalid object name 'VX_Bandeli_Impressoras'.");
    QTest::newRow("repository upkeep fails") << true << QString() << true << QStringLiteral("no permission to create rb_item");
}

void TestAppWindow::firstShowStopsEarlyAndLeavesTheWindowIdle()
{
    QFETCH(bool, connected);
    QFETCH(QString, failOn);
    QFETCH(bool, upkeepFails);
    QFETCH(QString, expectedBox);
    AppFixture f;
    f.db.printerGuia1 = QStringLiteral("Balcao");
    f.db.printerGuia2 = QStringLiteral("Expedicao");
    f.db.failOn = failOn;
    int upkeepRuns = 0;
    TfrmBandeli::Services services;
    // Counts the upkeep runs; it runs once when connected and never when closed, and throws when
    // the row asks it to.
    services.criarTabelaReportBuild = [&](Conexao &) {
        ++upkeepRuns;
        if (upkeepFails)
            throw AppError(QStringLiteral("no permission to create rb_item"));
    };
    auto window = f.makeWindow(QString(), services);
    if (connected)
        f.dm->Conexao.open();
    window->show();

    // The first show stops at the failure: the window is visible, both tabs show, no timer runs
    // and the application does not end.
    QVERIFY(window->isVisible());
    QCOMPARE(upkeepRuns, connected ? 1 : 0);
    QCOMPARE(f.dialogs.messages, expectedBox.isEmpty() ? QStringList() : QStringList{expectedBox});
    const Visibility tabs = tabsOf(*window);
    QVERIFY(tabs.tab1 && tabs.tab2);
    QVERIFY(!anyTimerOn(*window));
    if (!connected)
        QVERIFY(f.db.statements.isEmpty());
    QVERIFY(f.endStatuses.isEmpty());
}

void TestAppWindow::closePictureAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps running") << false;
    QTest::newRow("Yes ends") << true;
}

// The close picture asks "Confirmar?" under the title "Fechar aplicativo!"; Yes ends with status 0
// and No leaves it running.
void TestAppWindow::closePictureAsksFirst()
{
    QFETCH(bool, yes);
    AppFixture f;
    f.dialogs.answers << yes;
    auto window = f.makeWindow();
    window->show();
    QTest::mouseClick(window->ImgFecharAplicativo, Qt::LeftButton);
    QCOMPARE(f.dialogs.questions, QStringList{QStringLiteral("Confirmar?")});
    QCOMPARE(f.dialogs.titles, QStringList{QStringLiteral("Fechar aplicativo!")});
    QCOMPARE(f.endStatuses, yes ? QList<int>{0} : QList<int>());
    QCOMPARE(window->ImgFecharAplicativo->toolTip(), QStringLiteral("Fechar aplicativo"));
}

// Closing the window by the window system ends with status 0 and asks no question.
void TestAppWindow::closingTheWindowEndsWithoutAsking()
{
    AppFixture f;
    auto window = f.makeWindow();
    window->show();
    window->close();
    QVERIFY(f.dialogs.questions.isEmpty());
    QCOMPARE(f.endStatuses, QList<int>{0});
}

// No tray backend is given here, so "Minimizar" minimises the window. Restoring sends no
// statement, so the first-show work does not run again, and queue 1 keeps fetching.
void TestAppWindow::minimiseStrip()
{
    AppFixture f;
    f.dm->Conexao.open();
    f.db.printerGuia1 = QStringLiteral("Balcao");
    auto window = f.makeWindow();
    window->show();
    const qsizetype statements = f.db.statements.size();
    QTest::mouseClick(window->PnlMinimizar, Qt::LeftButton);
    QVERIFY(window->windowState().testFlag(Qt::WindowMinimized));
    // Restored from the task bar: the queues go on, nothing starts again.
    window->showNormal();
    QCOMPARE(f.db.statements.size(), statements);
    QVERIFY(window->guia1().TimeGuia1Buscar_Ped.isActive());
}

void TestAppWindow::ctrlROpensTheRepository_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");
    // Ctrl opens the repository whatever else is held with it; without Ctrl nothing opens.
    QTest::newRow("Ctrl+R") << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Shift+R") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << true;
    QTest::newRow("Ctrl+Alt+R") << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier) << true;
    QTest::newRow("R alone") << Qt::KeyboardModifiers() << false;
    QTest::newRow("Shift+R") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
}

void TestAppWindow::ctrlROpensTheRepository()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);
    AppFixture f;
    QStringList calls;
    TfrmBandeli::Services services;
    // Records whether the connection was open when the repository tables were set up, then records
    // the explorer call; the expected order is tables first, then explorer.
    services.baseRelatorio = [&](Conexao &conexao) {
        calls << QStringLiteral("Base_Relatorio %1").arg(conexao.isConnected() ? "connected" : "closed");
    };
    services.explorerExecute = [&](QString &) {
        calls << QStringLiteral("explorer");
        return true;
    };
    auto window = f.makeWindow(QString(), services);
    window->show();
    // The window sees the key first, whichever of its controls has the focus.
    QTest::keyClick(window->TabGuia1->DtGuia1RegPendentes, Qt::Key_R, modifiers);
    const QStringList expected = opens ? QStringList{QStringLiteral("Base_Relatorio connected"), QStringLiteral("explorer")}
                                       : QStringList();
    QCOMPARE(calls, expected);
    // The window starts with its connection closed, so an open connection here means Ctrl+R
    // connected it.
    QCOMPARE(f.dm->Conexao.isConnected(), opens);
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TestAppWindow::repositoryErrorsShowInAPlainBox_data()
{
    QTest::addColumn<QString>("refused");      // server that refuses the connection
    QTest::addColumn<bool>("tablesFail");
    QTest::addColumn<QString>("explorerReason"); // empty: the explorer opens
    QTest::addColumn<QString>("box");
    // Each row fails at a different step: connecting, opening a table, or the explorer refusing.
    // Whichever fails, its message is the one box, with an empty title, and the application keeps
    // running.
    QTest::newRow("cannot connect") << QStringLiteral("localhost,1401") << false << QString()
                                    << QStringLiteral("Login failed for user 'sa'.");
    QTest::newRow("a table cannot be opened") << QString() << true << QString()
                                              << QStringLiteral("Invalid object name 'rb_folder'.");
    QTest::newRow("explorer refuses") << QString() << false << QStringLiteral("Field item_size not found")
                                      << QStringLiteral("Field item_size not found");
}

void TestAppWindow::repositoryErrorsShowInAPlainBox()
{
    QFETCH(QString, refused);
    QFETCH(bool, tablesFail);
    QFETCH(QString, explorerReason);
    QFETCH(QString, box);
    AppFixture f;
    if (!refused.isEmpty())
        f.db.refusedServers << refused;
    bool explorerRan = false;
    TfrmBandeli::Services services;
    services.baseRelatorio = [&](Conexao &) {
        if (tablesFail)
            throw DbError(QStringLiteral("Invalid object name 'rb_folder'."));
    };
    // Gives the failure reason through the reference and reports success only when there is no
    // reason.
    services.explorerExecute = [&](QString &reason) {
        explorerRan = true;
        reason = explorerReason;
        return explorerReason.isEmpty();
    };
    auto window = f.makeWindow(QString(), services);
    window->show();
    // The key handler is called directly, so no focus or key event is involved.
    window->FormKeyDown(Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(f.dialogs.messages, QStringList{box});
    QCOMPARE(f.dialogs.titles, QStringList{QString()});
    // The explorer runs only when the connection and the tables both succeed.
    QCOMPARE(explorerRan, refused.isEmpty() && !tablesFail);
    QVERIFY(f.endStatuses.isEmpty());
}

void TestAppWindow::gridsShowTheQueuesLists()
{
    AppFixture f;
    f.db.printerGuia1 = QStringLiteral("Balcao");
    auto window = f.makeWindow();
    f.dm->Conexao.open();
    window->show();
    // A list tick of queue 1 on a day with two pending entries: the grid
    // shows them with their titles and the first row is current.
    const QDateTime at(QDate(2026, 12, 12), QTime(10, 15, 2));
    f.db.statements.clear();
    QueueGrid &grid = *window->TabGuia1->DBGridGuia1Pendentes;
    // Six columns are given, but the grid shows three: Gerada as "Gerada", Template_Tipo as "Tipo"
    // and Registro as "Registro", in that order, with the time written as day/month/year
    // hours:minutes:seconds.
    grid.setResult(sampleList({"Ordem", "Gerada", "Template_Tipo", "Ordem_Registro", "Registro", "ID_Template"},
                              {{7, at, "1_1", 4711, 4711, 3}, {6, at.addSecs(-60), "1_2", 88, 88, 4}}));
    QCOMPARE(grid.model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Gerada"));
    QCOMPARE(grid.model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tipo"));
    QCOMPARE(grid.model().headerData(2, Qt::Horizontal).toString(), QStringLiteral("Registro"));
    QCOMPARE(grid.model().index(0, 0).data().toString(), QStringLiteral("12/12/2026 10:15:02"));
    QCOMPARE(grid.model().index(1, 1).data().toString(), QStringLiteral("1_2"));
    QCOMPARE(grid.currentRow(), 0);

    // A double-click hands the current row to the queue; the printer-less
    // queue 2 grid's titles are its own.
    const QueueGrid &grid2 = *window->TabGuia2->DBGridGuia2Impressos;
    QCOMPARE(const_cast<QueueGrid &>(grid2).model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Pedido"));
    QCOMPARE(const_cast<QueueGrid &>(grid2).model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("Impresso em"));
    // Queue 2's auto-print box is hidden, while queue 1's carries the text "Bandeli".
    QVERIFY(!window->TabGuia2->CBoxGuia2PrintAuto->isVisibleTo(window->TabGuia2));
    QCOMPARE(window->TabGuia1->CBoxGuia1PrintAuto->text(), QStringLiteral("Bandeli"));

    // Ticking the boxes reaches the queue and the preview flag.
    window->TabGuia1->CBoxGuia1PrintAuto->setChecked(true);
    window->CkBoxPreview->setChecked(true);
    QVERIFY(window->guia1().CBoxGuia1PrintAuto);
    QVERIFY(window->state().CkBoxPreview);
    QVERIFY(window->CkBoxPreview->toolTip().startsWith(QStringLiteral("Preview")));
}

namespace {
// The window shown and active with both queues on, as the keyboard finds it.
std::unique_ptr<TfrmBandeli> activeWindow(AppFixture &f)
{
    f.db.printerGuia1 = QStringLiteral("Balcao");
    f.db.printerGuia2 = QStringLiteral("Expedicao");
    auto window = f.makeWindow();
    f.dm->Conexao.open();
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the window did not become active");
    return window;
}

// Sends Tab to whichever widget has focus and returns the widget that has focus afterwards.
QWidget *pressTab(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    return QApplication::focusWidget();
}
}

void TestAppWindow::tabWalksThroughTheControlsAndLeavesTheGrids()
{
    AppFixture f;
    auto window = activeWindow(f);
    Guia1Page &page = *window->TabGuia1;
    page.DtGuia1RegPendentes->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), page.DtGuia1RegPendentes);

    // One Tab per control, in the order they stand: the pending list's
    // date, its box, its grid, the printed list's dates, its grid.
    QCOMPARE(pressTab(), page.CBoxGuia1PrintAuto);
    QCOMPARE(pressTab(), page.DBGridGuia1Pendentes);
    QCOMPARE(pressTab(), page.DtGuia1RegImpressos1);
    QCOMPARE(pressTab(), page.DtGuia1RegImpressos2);
    QCOMPARE(pressTab(), page.DBGridGuia1Impressos);
    // ...and leaves the grid, as Shift+Tab goes back into it.
    QWidget *after = pressTab();
    QVERIFY(after != page.DBGridGuia1Impressos);
    QVERIFY(after && after->window() == window.get());
    QCOMPARE(pressTab(Qt::ShiftModifier), page.DBGridGuia1Impressos);
    QCOMPARE(pressTab(Qt::ShiftModifier), page.DtGuia1RegImpressos2);
}

// Ctrl+Tab switches tabs even from inside a grid, and focus moves into the new tab.
void TestAppWindow::ctrlTabSwitchesTabs()
{
    AppFixture f;
    auto window = activeWindow(f);
    window->TabGuia1->DBGridGuia1Pendentes->setFocus();
    QTest::keyClick(window->TabGuia1->DBGridGuia1Pendentes, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(window->PgCtrl->currentWidget(), window->TabGuia2);
    QVERIFY(window->TabGuia2->isAncestorOf(QApplication::focusWidget()));
    // Guia 2's first control is its date picker; Ctrl+Shift+Tab goes back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(window->PgCtrl->currentWidget(), window->TabGuia1);
}

void TestAppWindow::enterOrSpaceOnARowAsksAndPrints_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer");
    // Return, keypad Enter and Space all ask about the current row, and a Yes prints it; a No asks
    // but prints nothing.
    QTest::newRow("Enter, yes: prints") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter, yes: prints") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space, yes: prints") << int(Qt::Key_Space) << true;
    QTest::newRow("Enter, no: nothing") << int(Qt::Key_Return) << false;
}

void TestAppWindow::enterOrSpaceOnARowAsksAndPrints()
{
    QFETCH(int, key);
    QFETCH(bool, answer);
    AppFixture f;
    auto window = activeWindow(f);
    const QDateTime at = QDateTime::currentDateTime();
    // The pending list has two entries; the second statement reads the chosen entry again by its
    // key and finds it still unprinted, so the print can go ahead.
    f.db.answers.insert(QStringLiteral("R.Impresso is Null"),
                        sampleList({"Ordem", "Gerada", "Template_Tipo", "Ordem_Registro", "Registro", "ID_Template"},
                                   {{7, at, "1_1", 4711, 4711, 3}, {6, at.addSecs(-60), "1_1", 4710, 4710, 3}}));
    // Read again by its key before it prints: still pending.
    f.db.answers.insert(QStringLiteral("Select Gerada, Impresso"), sampleList({"Gerada", "Impresso"}, {{at, QVariant()}}));
    window->guia1().DtGuia1RegPendentes = at.date();
    window->guia1().Listar_Registros_Nao_Impressos_Guia1();
    QueueGrid &grid = *window->TabGuia1->DBGridGuia1Pendentes;
    QCOMPARE(grid.model().rowCount(), 2);
    grid.setFocus();
    // Down moves the choice to the second row (document 4710), so the print request shows that the
    // current row is used, not the first.
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.currentRow(), 1);

    f.dialogs.answers = {answer};
    QTest::keyClick(&grid, Qt::Key(key));
    QCOMPARE(f.dialogs.questions.size(), 1);
    QVERIFY2(f.dialogs.questions.first().startsWith(QStringLiteral("Confirmar?\n\nVenda ")), qPrintable(f.dialogs.questions.first()));
    QCOMPARE(f.printing.requests.size(), answer ? 1 : 0);
    if (answer)
        QCOMPARE(f.printing.requests.first().ordemRegistro, QStringLiteral("4710"));
}

namespace {
const QStringList pendingColumns{"Ordem", "Gerada", "Template_Tipo", "Ordem_Registro", "Registro", "ID_Template"};

// Pending rows of queue 1, newest first; each entry's document is its key + 4700.
ResultSet pendingRows(const QList<int> &keys, const QDateTime &at)
{
    QList<QVariantList> rows;
    for (int key : keys)
        rows.append({key, at.addSecs(key), "1_1", 4700 + key, 4700 + key, 3});
    return ResultSet(pendingColumns, rows);
}
}

void TestAppWindow::refreshKeepsTheChosenEntry_data()
{
    // Entry 6 is chosen, second of 7 and 6. After the refresh the current row is wherever entry 6
    // now stands: row 3 of 9, 8, 7, 6, row 0 of 6, 5, and -1 once it has gone.
    QTest::addColumn<QList<int>>("after");       // keys listed by the refresh
    QTest::addColumn<int>("currentRow");          // the grid's current row after it
    QTest::addColumn<QString>("printed");         // document printed by Space; empty: nothing asked
    // Chosen: entry 6, second of 7 and 6.
    QTest::newRow("new entries above it") << QList<int>{9, 8, 7, 6} << 3 << QStringLiteral("4706");
    QTest::newRow("the row above it printed") << QList<int>{6, 5} << 0 << QStringLiteral("4706");
    QTest::newRow("same list") << QList<int>{7, 6} << 1 << QStringLiteral("4706");
    // Printed elsewhere meanwhile: the row that took its place is not it.
    QTest::newRow("it left the list") << QList<int>{8, 7} << -1 << QString();
    QTest::newRow("the list emptied") << QList<int>{} << -1 << QString();
}

void TestAppWindow::refreshKeepsTheChosenEntry()
{
    QFETCH(QList<int>, after);
    QFETCH(int, currentRow);
    QFETCH(QString, printed);
    AppFixture f;
    auto window = activeWindow(f);
    const QDateTime at = QDateTime::currentDateTime().addSecs(-3600);
    window->guia1().DtGuia1RegPendentes = at.date();
    f.db.answers.insert(QStringLiteral("R.Impresso is Null"), pendingRows({7, 6}, at));
    f.db.answers.insert(QStringLiteral("Select Gerada, Impresso"), sampleList({"Gerada", "Impresso"}, {{at, QVariant()}}));
    window->guia1().Listar_Registros_Nao_Impressos_Guia1();
    QueueGrid &grid = *window->TabGuia1->DBGridGuia1Pendentes;
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.currentRow(), 1);

    // The list tick refills the grid a few seconds later.
    f.db.answers.insert(QStringLiteral("R.Impresso is Null"), pendingRows(after, at));
    window->guia1().Listar_Registros_Nao_Impressos_Guia1();
    // The current row follows the entry's key, not its old position, and exactly one row is
    // selected, or none when the row is -1.
    QCOMPARE(grid.currentRow(), currentRow);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), currentRow < 0 ? 0 : 1);

    f.dialogs.answers = {true};
    // Space asks, and prints only if a row is current; with none, nothing is asked.
    QTest::keyClick(&grid, Qt::Key_Space);
    if (printed.isEmpty()) {
        QVERIFY(f.dialogs.questions.isEmpty());
        QVERIFY(f.printing.requests.isEmpty());
        // A later refill does not make another row the chosen one.
        window->guia1().Listar_Registros_Nao_Impressos_Guia1();
        QCOMPARE(grid.currentRow(), -1);
    } else {
        QCOMPARE(f.dialogs.questions.size(), 1);
        QVERIFY2(f.dialogs.questions.first().startsWith(QStringLiteral("Confirmar?\n\nVenda %1").arg(printed)),
                 qPrintable(f.dialogs.questions.first()));
        QCOMPARE(f.printing.requests.size(), 1);
        QCOMPARE(f.printing.requests.first().ordemRegistro, printed);
    }
}

void TestAppWindow::refreshKeepsTheRowsInView()
{
    AppFixture f;
    auto window = activeWindow(f);
    const QDateTime at = QDateTime::currentDateTime();
    QueueGrid &grid = *window->TabGuia1->DBGridGuia1Pendentes;
    QList<int> keys;
    for (int key = 60; key > 0; --key)
        keys << key;
    // 60 rows, keys 60 down to 1; nobody has chosen a row, so row 0 becomes current.
    grid.setResult(pendingRows(keys, at));
    // Nobody chose a row yet: the first row is current.
    QCOMPARE(grid.currentRow(), 0);
    grid.scrollTo(grid.model().index(40, 0), QAbstractItemView::PositionAtTop);
    // The key of the top visible row: if row 40 is at the top, that row holds key 20.
    const int topKey = 60 - grid.rowAt(0);
    QVERIFY(grid.rowAt(0) > 0);
    keys.prepend(61);
    keys.prepend(62);
    // Two new keys go on top, so key 20 is now at row 42 and 62 - 42 = 20 again: the same entry
    // stays at the top of the view.
    grid.setResult(pendingRows(keys, at));
    QCOMPARE(62 - grid.rowAt(0), topKey);
    // The automatic current row follows its entry too.
    QCOMPARE(grid.currentRow(), 2);
}

void TestAppWindow::stopSignalDuringAPrintEndsAfterItsMark_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM (shutdown)") << SIGTERM;
    QTest::newRow("SIGINT (Ctrl+C)") << SIGINT;
#ifdef SIGHUP // a terminal closed; Windows has no such signal
    QTest::newRow("SIGHUP (terminal closed)") << SIGHUP;
#endif
}

void TestAppWindow::stopSignalDuringAPrintEndsAfterItsMark()
{
#if defined(Q_OS_WIN)
    QSKIP("POSIX signals");
#endif
    QFETCH(int, signalNumber);
    AppFixture f;
    auto window = activeWindow(f);
    // The test relies on SessionEnd turning the raised signal into requested, which asks the
    // window to end.
    SessionEnd sessionEnd;
    connect(&sessionEnd, &SessionEnd::requested, window.get(), &TfrmBandeli::requestEnd);
    const QDateTime at = QDateTime::currentDateTime().addSecs(-3600);
    window->guia1().DtGuia1RegPendentes = at.date();
    f.db.answers.insert(QStringLiteral("R.Impresso is Null"), pendingRows({7}, at));
    f.db.answers.insert(QStringLiteral("Select Gerada, Impresso"), sampleList({"Gerada", "Impresso"}, {{at, QVariant()}}));
    window->guia1().Listar_Registros_Nao_Impressos_Guia1();

    // The signal comes while the printer takes the document, and the event
    // loop runs (as a slow device's wait lets it).
    bool endedDuringPrint = true;
    // Runs while the printer has the document: raises the signal and pumps events for up to 100 ×
    // 10 ms until the window is ending. It records whether the end or the disconnect already
    // happened inside the print.
    f.printing.during = [&] {
        std::raise(signalNumber);
        for (int i = 0; i < 100 && !window->ending(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(window->ending());
        endedDuringPrint = !f.endStatuses.isEmpty() || !f.dm->Conexao.isConnected();
    };
    f.dialogs.answers = {true};
    // Row 0 is entry 7; Yes is ready for the question.
    window->guia1().DBGridGuia1PendentesDblClick(0);

    // Nothing ends while the print is under way; the end, with status 0, comes after it, and the
    // entry has been marked printed exactly once.
    QVERIFY(!endedDuringPrint);
    QTRY_COMPARE(f.endStatuses, QList<int>{0});
    QCOMPARE(f.printing.requests.size(), 1);
    QCOMPARE(f.db.statements.filter(QStringLiteral("Set Impresso = GetDate()  Where Ordem = 7")).size(), 1);
    QVERIFY(f.dialogs.messages.isEmpty());
    // Claim and lock go with the connection; nothing starts again.
    QVERIFY(!f.dm->Conexao.isConnected());
    QVERIFY(!anyTimerOn(*window));
    // A second signal while ending adds nothing.
    std::raise(SIGTERM);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCOMPARE(f.endStatuses, QList<int>{0});
}

void TestAppWindow::tabsNameTheirPrinterAndItsState_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("line");
    // The detail appears in parentheses when it is not empty; Unknown shows only the printer's
    // name.
    QTest::newRow("ready") << int(PrinterState::Ready) << QStringLiteral("") << QStringLiteral("Impressora Balcao: pronta");
    QTest::newRow("paused") << int(PrinterState::Paused) << QStringLiteral("Paused")
                            << QStringLiteral("Impressora Balcao: pausada (Paused)");
    QTest::newRow("not responding") << int(PrinterState::NotResponding) << QString()
                                    << QStringLiteral("Impressora Balcao: sem resposta");
    QTest::newRow("rejecting") << int(PrinterState::Rejecting) << QString()
                               << QStringLiteral("Impressora Balcao: recusando trabalhos");
    QTest::newRow("not installed") << int(PrinterState::NotInstalled) << QString()
                                   << QStringLiteral("Impressora Balcao: não encontrada nesta estação");
    QTest::newRow("no spooler to ask") << int(PrinterState::Unknown) << QString() << QStringLiteral("Impressora Balcao");
}

void TestAppWindow::tabsNameTheirPrinterAndItsState()
{
    QFETCH(int, kind);
    QFETCH(QString, detail);
    QFETCH(QString, line);
    AppFixture f;
    f.db.printerGuia1 = QStringLiteral("Balcao");
    f.db.printerGuia2 = QStringLiteral("PDF:/srv/pedidos");
    PrinterState balcao{PrinterState::Ready, {}};
    QStringList asked;
    TfrmBandeli::Services services;
    // Records each printer asked about; Balcao gets the state the test sets, and anything else is
    // read for real.
    services.printerState = [&](const QString &printer) {
        asked << printer;
        return printer == QStringLiteral("Balcao") ? balcao : PrinterState::read(printer);
    };
    auto window = f.makeWindow(QString(), services);
    f.dm->Conexao.open();
    window->show();
    QCOMPARE(window->TabGuia1->LblGuia1Impressora->text(), QStringLiteral("Impressora Balcao: pronta"));
    QVERIFY(window->TabGuia1->LblGuia1Impressora->isVisibleTo(window.get()));
    // Queue 2's label names its PDF folder in native separators.
    QCOMPARE(window->TabGuia2->LblGuia2Impressora->text(), QStringLiteral("Pasta PDF: ") + QDir::toNativeSeparators(QStringLiteral("/srv/pedidos")));

    // The spooler's word changes; the next refill of the list shows it.
    balcao = {PrinterState::Kind(kind), detail};
    asked.clear();
    window->guia1().DtGuia1RegPendentes = QDate::currentDate();
    window->guia1().Listar_Registros_Nao_Impressos_Guia1();
    QCOMPARE(asked, QStringList{QStringLiteral("Balcao")});
    QCOMPARE(window->TabGuia1->LblGuia1Impressora->text(), line);
}

void TestAppWindow::spoolerStatesReadFromCups()
{
#if defined(Q_OS_WIN)
    QSKIP("CUPS");
#else
    // A queue of this suite's own, paused and then refusing jobs.
    const QString name = QStringLiteral("bandeli_state_%1").arg(QCoreApplication::applicationPid());
    if (QProcess::execute(QStringLiteral("lpadmin"), {"-p", name, "-v", "file:/dev/null", "-E"}) != 0)
        QSKIP("no CUPS administration here");
    const auto remove = qScopeGuard([&] { QProcess::execute(QStringLiteral("lpadmin"), {"-x", name}); });
    QCOMPARE(PrinterState::read(name).kind, PrinterState::Ready);
    // Disabling reads as Paused; rejecting, while still disabled, reads as Rejecting; a name that
    // does not exist reads as NotInstalled.
    QCOMPARE(QProcess::execute(QStringLiteral("cupsdisable"), {name}), 0);
    QCOMPARE(PrinterState::read(name).kind, PrinterState::Paused);
    QCOMPARE(QProcess::execute(QStringLiteral("cupsreject"), {name}), 0);
    QCOMPARE(PrinterState::read(name).kind, PrinterState::Rejecting);
    QCOMPARE(PrinterState::read(name + QStringLiteral("_none")).kind, PrinterState::NotInstalled);
#endif
}

void TestAppWindow::previewBannerOnBothTabs()
{
    AppFixture f;
    auto window = activeWindow(f);
    QLabel *banners[] = {window->TabGuia1->LblGuia1Preview, window->TabGuia2->LblGuia2Preview};
    // isVisibleTo is checked against each banner's parent, so a tab that is not current does not
    // hide its banner.
    for (QLabel *banner : banners)
        QVERIFY(!banner->isVisibleTo(banner->parentWidget()));
    window->CkBoxPreview->setChecked(true);
    for (QLabel *banner : banners) {
        QVERIFY(banner->isVisibleTo(banner->parentWidget()));
        QVERIFY(banner->text().contains(QStringLiteral("registrados como impressos")));
    }
    window->CkBoxPreview->setChecked(false);
    for (QLabel *banner : banners)
        QVERIFY(!banner->isVisibleTo(banner->parentWidget()));
}

void TestAppWindow::aboutTellsVersionFoldersAndServer()
{
    AppFixture f;
    f.db.printerGuia1 = QStringLiteral("Balcao");
    f.db.printerGuia2 = QStringLiteral("PDF:/srv/pedidos");
    auto window = f.makeWindow(f.writeNetworkList(
        {{QStringLiteral("Loja Centro"), QStringLiteral("centro,1433"), QStringLiteral("sa"), QStringLiteral("s3nh4")}}));
    // The lambda picks the only network, whose password must appear nowhere in the About text.
    createWithChooser(*window, [](TFrmEscolhaRede &chooser) { chooser.DBGrid1DblClick(); });
    const AboutFacts facts = window->aboutFacts();
    const QString text = facts.text();
    QVERIFY2(text.startsWith(QStringLiteral("Bandeli %1\nQt %2").arg(TfrmBandeli::versionText(), QString::fromLatin1(qVersion()))),
             qPrintable(text));
    for (const QString &line : {QStringLiteral("Rede: Loja Centro"), QStringLiteral("Servidor: centro,1433"),
                                QStringLiteral("Banco de dados: VX_Principal"),
                                QStringLiteral("Pasta PDF: ") + QDir::toNativeSeparators(QStringLiteral("/srv/pedidos")),
                                QStringLiteral("Registro: somente na saída de erros")})
        QVERIFY2(text.contains(line), qPrintable(line));
    QVERIFY(text.contains(QStringLiteral("Pasta de dados: ") + QDir::toNativeSeparators(f.dm->Pasta_Principal)));
    QVERIFY(!text.contains(QStringLiteral("s3nh4")));
    // The button opens the log's folder; without a log file there is none to open.
    AboutBox box(facts, window.get());
    // The log folder button is enabled only when the facts carry a log file.
    QVERIFY(!box.findChild<QPushButton *>(QStringLiteral("openLogFolder"))->isEnabled());
    AboutFacts withLog = facts;
    withLog.logFile = QStringLiteral("/var/log/bandeli/bandeli.log");
    AboutBox logged(withLog, window.get());
    QVERIFY(logged.findChild<QPushButton *>(QStringLiteral("openLogFolder"))->isEnabled());
}

// A demo on a folder of its own names that folder, the one in use.
void TestAppWindow::aboutNamesTheDataFolderInUse()
{
    AppFixture f;
    TfrmBandeli::Services demo;
    // A data folder given through the services is the one About names.
    demo.dataFolder = QDir::toNativeSeparators(QStringLiteral("/srv/demo-loja"));
    const auto window = f.makeWindow(QString(), demo);
    QVERIFY(window->aboutFacts().text().contains(QStringLiteral("Pasta de dados: ") + demo.dataFolder));
}

void TestAppWindow::gridsFitTheNarrowWindow()
{
    AppFixture f;
    auto window = activeWindow(f);
    // Each grid is checked twice, empty and with one row: no horizontal scroll bar, every shown
    // title fits its column, and the columns together fit the viewport.
    for (QueueGrid *grid : {window->TabGuia1->DBGridGuia1Pendentes, window->TabGuia1->DBGridGuia1Impressos}) {
        // Empty, then with a row: no horizontal scroll bar, and every title
        // fits its column.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1)
                grid->setResult(sampleList({"Ordem", "Gerada", "Template_Tipo", "Registro"},
                                           {{9, QDateTime::currentDateTime(), "1_1", 4702}}));
            // Lets the layout and the scroll bar catch up with the new contents.
            QApplication::processEvents();
            QVERIFY(!grid->horizontalScrollBar()->isVisible());
            int total = 0;
            for (int column = 0; column < grid->model().columnCount(); ++column) {
                if (grid->isColumnHidden(column)) // "Falha", while no entry failed
                    continue;
                const QString title = grid->model().headerData(column, Qt::Horizontal).toString();
                QVERIFY2(grid->columnWidth(column) >= QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(title),
                         qPrintable(title));
                total += grid->columnWidth(column);
            }
            QVERIFY2(total <= grid->viewport()->width(),
                     qPrintable(QStringLiteral("%1 of %2").arg(total).arg(grid->viewport()->width())));
        }
    }
}

void TestAppWindow::pickersOnTodayFollowMidnight()
{
    AppFixture f;
    // The clock stands one second before midnight; queue 2's first printed-list picker is moved
    // further back, as a user would.
    FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
    Clock::install(&clock);
    const auto restore = qScopeGuard([] { Clock::install(nullptr); });
    auto window = f.makeWindow(f.writeNetworkList(
        {{QStringLiteral("Loja Centro"), QStringLiteral("centro,1433"), QStringLiteral("sa"), QStringLiteral("x")},
         {QStringLiteral("Depósito"), QStringLiteral("deposito,1401"), QStringLiteral("sa"), QStringLiteral("z")}}));
    createWithChooser(*window, [](TFrmEscolhaRede &chooser) { chooser.DBGrid1DblClick(); });
    const QDate chosen(2026, 3, 10);
    window->TabGuia2->DtGuia2RegImpressos1->setDate(chosen); // the user looks further back

    // One second after midnight, check() reports the new day. Every picker that showed the old day
    // moves to the new one, the moved picker keeps its date, and the queues' own dates follow.
    clock.set(QDateTime(QDate(2026, 3, 15), QTime(0, 0, 1)));
    QVERIFY(window->dayRollover().check());
    const QDate after(2026, 3, 15);
    QCOMPARE(window->TabGuia1->DtGuia1RegPendentes->date(), after);
    QCOMPARE(window->TabGuia1->DtGuia1RegImpressos1->date(), after);
    QCOMPARE(window->TabGuia1->DtGuia1RegImpressos2->date(), after);
    QCOMPARE(window->TabGuia2->DtGuia2RegPendentes->date(), after);
    QCOMPARE(window->TabGuia2->DtGuia2RegImpressos1->date(), chosen);
    QCOMPARE(window->TabGuia2->DtGuia2RegImpressos2->date(), after);
    // The queues work on the new day.
    QCOMPARE(window->guia1().DtGuia1RegPendentes, after);
    QCOMPARE(window->guia2().DtGuia2RegPendentes, after);
    QCOMPARE(window->guia2().DtGuia2RegImpressos1, chosen);
}

void TestAppWindow::picturesOfBothWindows()
{
    AppFixture f;
    f.db.printerGuia1 = QStringLiteral("Balcao");
    f.db.printerGuia2 = QStringLiteral("Expedicao");
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(folder));

    TfrmBandeli::Services services;
    // Expedicao reads as paused and the other printers as ready, so the pictures show both labels.
    services.printerState = [](const QString &printer) {
        return printer == QStringLiteral("Expedicao") ? PrinterState{PrinterState::Paused, QString()}
                                                      : PrinterState{PrinterState::Ready, QString()};
    };
    auto window = f.makeWindow(f.writeNetworkList(
        {{QStringLiteral("Loja Centro"), QStringLiteral("centro,1433"), QStringLiteral("sa"), QStringLiteral("x")},
         {QStringLiteral("Loja Norte - caixa 2 e expedição do depósito"), QStringLiteral("norte\\SQLEXPRESS"),
          QStringLiteral("sa"), QStringLiteral("y")},
         {QStringLiteral("Depósito"), QStringLiteral("deposito,1401"), QStringLiteral("sa"), QStringLiteral("z")}}),
        services);
    createWithChooser(*window, [&](TFrmEscolhaRede &chooser) {
        // Down chooses the second network, the one with the long name, before the chooser is
        // grabbed and the choice is made.
        QTest::keyClick(chooser.DBGrid1, Qt::Key_Down);
        QVERIFY(chooser.grab().save(folder + QStringLiteral("/chooser.png")));
        chooser.DBGrid1DblClick();
    });
    QVERIFY(window->isVisible());
    // The design width, with a fixed height so every picture has the same size.
    window->resize(292, 640);
    const QDateTime at = QDateTime::currentDateTime();
    window->TabGuia1->DBGridGuia1Pendentes->setResult(
        sampleList({"Ordem", "Gerada", "Template_Tipo", "Registro"},
                   {{12, at, "1_1", 4711}, {11, at.addSecs(-90), "1_2", 4710}, {10, at.addSecs(-300), "2_1", 311}}));
    window->TabGuia1->DBGridGuia1Impressos->setResult(
        sampleList({"Ordem", "Gerada", "Template_Tipo", "Registro"}, {{9, at.addSecs(-900), "1_1", 4702}}));
    window->showNotice(QStringLiteral("Venda 4699: a impressora Balcao não está disponível"));
    QVERIFY(window->grab().save(folder + QStringLiteral("/main-window-guia1.png")));
    window->PgCtrl->setCurrentWidget(window->TabGuia2);
    window->TabGuia2->DBGridGuia2Impressos->setResult(
        sampleList({"Sequencia", "Gerada", "Template_Tipo"}, {{5120, at, "1_2"}, {5119, at.addSecs(-600), "1_1"}}));
    QVERIFY(window->grab().save(folder + QStringLiteral("/main-window-guia2.png")));

    // The lasting notice of a lost link, and queue 1's count of entries
    // left from earlier days.
    window->PgCtrl->setCurrentWidget(window->TabGuia1);
    // The lasting notice of a lost link and queue 1's count of entries from earlier days; clearing
    // the notice hides its label.
    window->showLastingNotice(ErrorNotices::connectionLostText);
    window->TabGuia1->LblGuia1Anteriores->setText(
        QStringLiteral("3 pendentes de dias anteriores (desde 12/03/2026): clique para ver"));
    window->TabGuia1->LblGuia1Anteriores->show();
    QVERIFY(window->grab().save(folder + QStringLiteral("/main-window-notices.png")));
    window->showLastingNotice(QString());
    QVERIFY(!window->findChild<QLabel *>(QStringLiteral("lastingNotice"))->isVisible());

    // Preview mode, on both tabs.
    window->TabGuia1->LblGuia1Anteriores->hide();
    // The earlier-days label is hidden again so the preview picture shows only the preview banner.
    window->CkBoxPreview->setChecked(true);
    QVERIFY(window->grab().save(folder + QStringLiteral("/main-window-preview.png")));
    window->CkBoxPreview->setChecked(false);
}

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
