// The console at a glance: the state the tray shows for each cause, the few
// notifications it sends, and the tray's menu and "Minimizar" in the main
// window, through a recording tray (Qt's offscreen platform has none).
#include "AppFixture.h"
#include "app/AppFonts.h"
#include "app/ClickableLabel.h"
#include "app/ConsoleTray.h"
#include "app/TrayBackend.h"
#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "queue/Guia1.h"
#include "queue/SingleConsole.h"
#include "util/Clock.h"
#include "util/ConsoleStatus.h"
#include "util/ErrorNotices.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
class RecordingTray : public TrayBackend {
public:
    bool available() const override { return isAvailable; }
    void setVisible(bool on) override { visible = on; }
    void setIcon(const QIcon &value) override { icon = value; }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setMenu(QMenu *value) override { menu = value; }
    void showMessage(const QString &title, const QString &text, bool) override { messages << title + ": " + text; }
    void click() { emit activated(); }

    bool isAvailable = true;
    bool visible = false;
    QIcon icon;
    QString toolTip;
    QMenu *menu = nullptr;
    QStringList messages;
};

struct Facts {
    QString causeGuia1;
    QString causeGuia2;
    bool connectionLost = false;
    bool heldElsewhere = false;
    QString holder;
};

QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}
}
Q_DECLARE_METATYPE(Facts)
Q_DECLARE_METATYPE(ConsoleStatus::Kind)

class TestAppTray : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppFonts::setup(); }
    void stateFollowsTheCause_data();
    void stateFollowsTheCause();
    void oneNotificationPerCause();
    void minimiseHidesInTheTrayAndTheMenuBringsItBack();
    void trayThatGoesAwayGivesTheWindowBack();
    void queueFailureReachesTheTray();
    void pausedPrinterReachesTheTrayBeforeAFailure();
    void unreachableStoreIsNotAnotherHolder();
    void picturesOfTheStates();
};

void TestAppTray::stateFollowsTheCause_data()
{
    QTest::addColumn<Facts>("facts");
    QTest::addColumn<ConsoleStatus::Kind>("kind");
    QTest::addColumn<QString>("toolTip");
    QTest::newRow("printing") << Facts{} << ConsoleStatus::Kind::Printing
                              << QStringLiteral("Bandeli: imprimindo normalmente");
    QTest::newRow("queue 1 stopped") << Facts{QStringLiteral("a impressora Balcao está pausada"), {}, false, false, {}}
                                     << ConsoleStatus::Kind::QueueStopped
                                     << QStringLiteral("Bandeli: Guia 1 sem imprimir: a impressora Balcao está pausada");
    QTest::newRow("queue 2 stopped") << Facts{{}, QStringLiteral("modelo danificado"), false, false, {}} << ConsoleStatus::Kind::QueueStopped
                                     << QStringLiteral("Bandeli: Guia 2 sem imprimir: modelo danificado");
    // A lost link explains a queue's failure too.
    QTest::newRow("no connection") << Facts{QStringLiteral("x"), {}, true, false, {}} << ConsoleStatus::Kind::NoConnection
                                   << QStringLiteral("Bandeli: sem conexão com o servidor; tenta de novo sozinho");
    QTest::newRow("held by another workstation")
        << Facts{{}, {}, false, true, QStringLiteral("CAIXA2")} << ConsoleStatus::Kind::HeldElsewhere
        << QStringLiteral("Bandeli: as filas são impressas na estação CAIXA2");
    QTest::newRow("held, workstation unknown") << Facts{{}, {}, false, true, {}} << ConsoleStatus::Kind::HeldElsewhere
                                               << QStringLiteral("Bandeli: as filas são impressas em outra estação");
}

void TestAppTray::stateFollowsTheCause()
{
    QFETCH(Facts, facts);
    QFETCH(ConsoleStatus::Kind, kind);
    QFETCH(QString, toolTip);
    ConsoleStatus status;
    auto *backend = new RecordingTray;
    ConsoleTray tray(status, backend, nullptr);
    status.setQueueCause(QStringLiteral("Guia 1"), facts.causeGuia1);
    status.setQueueCause(QStringLiteral("Guia 2"), facts.causeGuia2);
    status.setConnectionLost(facts.connectionLost);
    status.setHeldElsewhere(facts.heldElsewhere, facts.holder);
    QCOMPARE(status.kind(), kind);
    QCOMPARE(backend->toolTip, toolTip);
    QVERIFY(backend->visible);
    QVERIFY(!backend->icon.isNull());
}

void TestAppTray::oneNotificationPerCause()
{
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    Clock::install(&clock);
    const auto restore = qScopeGuard([] { Clock::install(nullptr); });
    ConsoleStatus status;
    QSignalSpy notes(&status, &ConsoleStatus::notify);
    const QString paused = QStringLiteral("a impressora Balcao está pausada");

    // 50 failures of one cause within a minute: one notification.
    for (int i = 0; i < 50; ++i) {
        status.setQueueCause(QStringLiteral("Guia 1"), paused);
        clock.advance(1000);
    }
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.at(0).at(0).toString(), ConsoleStatus::stoppedTitle);
    QCOMPARE(notes.at(0).at(1).toString(), QStringLiteral("Guia 1 sem imprimir: ") + paused);
    // It works again: one more.
    status.setQueueCause(QStringLiteral("Guia 1"), QString());
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(1).at(0).toString(), ConsoleStatus::worksAgainTitle);
    // The same printer fails and recovers every few seconds: the state
    // shows it, no new notification.
    for (int i = 0; i < 20; ++i) {
        status.setQueueCause(QStringLiteral("Guia 1"), paused);
        QCOMPARE(status.kind(), ConsoleStatus::Kind::QueueStopped);
        status.setQueueCause(QStringLiteral("Guia 1"), QString());
        clock.advance(3000);
    }
    QCOMPARE(notes.size(), 2);
    // Another cause is news; the link lost on top of it too.
    status.setQueueCause(QStringLiteral("Guia 2"), QStringLiteral("modelo danificado"));
    status.setConnectionLost(true);
    status.setConnectionLost(true);
    QCOMPARE(notes.size(), 4);
    QCOMPARE(notes.at(3).at(1).toString(), ConsoleStatus::noConnectionCause);
    // The link back with queue 2 still stopped: nothing new until it prints.
    status.setConnectionLost(false);
    QCOMPARE(notes.size(), 4);
    status.setQueueCause(QStringLiteral("Guia 2"), QString());
    QCOMPARE(notes.size(), 5);
    QCOMPARE(notes.at(4).at(0).toString(), ConsoleStatus::worksAgainTitle);
    // Much later the first cause is news again.
    clock.advance(qint64(ConsoleStatus::repeatQuietSeconds) * 1000);
    status.setQueueCause(QStringLiteral("Guia 1"), paused);
    QCOMPARE(notes.size(), 6);
    QCOMPARE(notes.at(5).at(1).toString(), QStringLiteral("Guia 1 sem imprimir: ") + paused);
}

namespace {
std::unique_ptr<TfrmBandeli> windowWithTray(AppFixture &f, RecordingTray *&backend)
{
    f.db.printerGuia1 = QStringLiteral("Balcao");
    TfrmBandeli::Services services;
    services.trayBackend = [&backend] { return backend = new RecordingTray; };
    auto window = f.makeWindow(QString(), services);
    f.dm->Conexao.open();
    window->show();
    return window;
}
}

void TestAppTray::minimiseHidesInTheTrayAndTheMenuBringsItBack()
{
    AppFixture f;
    RecordingTray *backend = nullptr;
    auto window = windowWithTray(f, backend);
    QVERIFY(backend && window->tray() && window->tray()->shown());
    QTest::mouseClick(window->PnlMinimizar, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY(window->guia1().TimeGuia1Buscar_Ped.isActive());

    QVERIFY(backend->menu);
    menuAction(backend->menu, QStringLiteral("Mostrar"))->trigger();
    QVERIFY(window->isVisible());
    window->hide();
    backend->click();
    QVERIFY(window->isVisible());

    // "Fechar aplicativo" asks the close question; No leaves it running.
    f.dialogs.answers = {false, true};
    menuAction(backend->menu, QStringLiteral("Fechar aplicativo"))->trigger();
    QCOMPARE(f.dialogs.questions, QStringList{QStringLiteral("Confirmar?")});
    QVERIFY(f.endStatuses.isEmpty());
    menuAction(backend->menu, QStringLiteral("Fechar aplicativo"))->trigger();
    QCOMPARE(f.endStatuses, QList<int>{0});
}

void TestAppTray::trayThatGoesAwayGivesTheWindowBack()
{
    AppFixture f;
    RecordingTray *backend = nullptr;
    auto window = windowWithTray(f, backend);
    QTest::mouseClick(window->PnlMinimizar, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // The desktop restarts: its tray goes away for a while.
    backend->isAvailable = false;
    window->tray()->checkAvailability();
    QVERIFY(window->isVisible());
    QVERIFY(!backend->visible);
    QTest::mouseClick(window->PnlMinimizar, Qt::LeftButton);
    QVERIFY(window->windowState().testFlag(Qt::WindowMinimized));
    // ...and comes back.
    window->showNormal();
    backend->isAvailable = true;
    window->tray()->checkAvailability();
    QVERIFY(backend->visible);
    QTest::mouseClick(window->PnlMinimizar, Qt::LeftButton);
    QVERIFY(!window->isVisible());
}

void TestAppTray::queueFailureReachesTheTray()
{
    AppFixture f;
    RecordingTray *backend = nullptr;
    auto window = windowWithTray(f, backend);
    QCOMPARE(backend->toolTip, QStringLiteral("Bandeli: imprimindo normalmente"));
    // The link goes and comes back through the lasting notice.
    window->showLastingNotice(ErrorNotices::connectionLostText);
    QCOMPARE(window->consoleStatus().kind(), ConsoleStatus::Kind::NoConnection);
    QCOMPARE(backend->messages, QStringList{ConsoleStatus::stoppedTitle + ": " + ConsoleStatus::noConnectionCause});
    window->showLastingNotice(QString());
    QCOMPARE(window->consoleStatus().kind(), ConsoleStatus::Kind::Printing);
    QCOMPARE(backend->messages.size(), 2);
    QCOMPARE(backend->messages.last(), ConsoleStatus::worksAgainTitle + ": " + ConsoleStatus::worksAgainText);
}

void TestAppTray::pausedPrinterReachesTheTrayBeforeAFailure()
{
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    Clock::install(&clock);
    const auto restore = qScopeGuard([] { Clock::install(nullptr); });
    AppFixture f;
    PrinterState spooler{PrinterState::Paused, QString()};
    f.db.printerGuia1 = QStringLiteral("Balcao");
    RecordingTray *backend = nullptr;
    TfrmBandeli::Services services;
    services.trayBackend = [&backend] { return backend = new RecordingTray; };
    services.printerState = [&spooler](const QString &) { return spooler; };
    auto window = f.makeWindow(QString(), services);
    f.dm->Conexao.open();
    window->show();
    // Refreshed with the list: the paused printer is the queue's cause
    // before anything was tried.
    emit window->guia1().pendentesChanged();
    const QString paused = QStringLiteral("Guia 1 sem imprimir: Impressora Balcao: pausada");
    QCOMPARE(window->consoleStatus().kind(), ConsoleStatus::Kind::QueueStopped);
    QCOMPARE(backend->toolTip, QStringLiteral("Bandeli: ") + paused);
    QCOMPARE(backend->messages, QStringList{ConsoleStatus::stoppedTitle + ": " + paused});
    // Refreshes every few seconds and the failures the pause brings: no
    // new notification.
    for (int i = 0; i < 20; ++i) {
        emit window->guia1().pendentesChanged();
        window->consoleStatus().setQueueCause(QStringLiteral("Guia 1"), QStringLiteral("a impressora está pausada"));
        clock.advance(5000);
    }
    QCOMPARE(backend->messages.size(), 1);
    // Resumed: once the failures stop too, one "works again".
    spooler = PrinterState{PrinterState::Ready, QString()};
    emit window->guia1().pendentesChanged();
    window->consoleStatus().setQueueCause(QStringLiteral("Guia 1"), QString());
    QCOMPARE(window->consoleStatus().kind(), ConsoleStatus::Kind::Printing);
    QCOMPARE(backend->messages.size(), 2);
    QCOMPARE(backend->messages.last(), ConsoleStatus::worksAgainTitle + ": " + ConsoleStatus::worksAgainText);
}

void TestAppTray::picturesOfTheStates()
{
    // The tray's pictures and its menu, for people to look at.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(folder));
    ConsoleStatus status;
    auto *backend = new RecordingTray;
    ConsoleTray tray(status, backend, nullptr);
    const auto save = [&](const QString &name) {
        QVERIFY(backend->icon.pixmap(32, 32).save(folder + QStringLiteral("/tray-%1.png").arg(name)));
    };
    save(QStringLiteral("printing"));
    status.setQueueCause(QStringLiteral("Guia 1"), QStringLiteral("a impressora Balcao está pausada"));
    save(QStringLiteral("queue-stopped"));
    status.setConnectionLost(true);
    save(QStringLiteral("no-connection"));
    status.setConnectionLost(false);
    status.setQueueCause(QStringLiteral("Guia 1"), QString());
    status.setHeldElsewhere(true, QStringLiteral("CAIXA2"));
    save(QStringLiteral("held-elsewhere"));
    tray.menu()->adjustSize();
    QVERIFY(tray.menu()->grab().save(folder + QStringLiteral("/tray-menu.png")));
}

void TestAppTray::unreachableStoreIsNotAnotherHolder()
{
    // The store folder taken away under a running console: its claim cannot
    // be asked, which says nothing of another workstation; the queues stand
    // still with the reason, and no one is named as their holder.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    DemoStore::createEmpty(folder);
    Conexao conexao;
    conexao.setServer(DemoStore::serverFor(folder));
    conexao.open();
    SingleConsole console(conexao);
    QVERIFY(console.mayRun());
    QVERIFY(console.problem().isEmpty());

    QVERIFY(QDir().rename(folder, folder + QStringLiteral("-fora")));
    QVERIFY(!console.mayRun());
    QVERIFY(!console.held());
    QVERIFY(console.holder().isEmpty());
    QVERIFY2(!console.problem().isEmpty(), "the reason the claim could not be asked");

    ConsoleStatus status;
    QSignalSpy notes(&status, &ConsoleStatus::notify);
    status.setHeldElsewhere(false);
    status.setClaimProblem(console.problem());
    QCOMPARE(status.kind(), ConsoleStatus::Kind::QueueStopped);
    QVERIFY2(status.cause().contains(console.problem()), qPrintable(status.cause()));
    QCOMPARE(notes.size(), 1);
    // It answers again and the claim is held: printing, told once.
    status.setClaimProblem(QString());
    QCOMPARE(status.kind(), ConsoleStatus::Kind::Printing);
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(1).at(0).toString(), ConsoleStatus::worksAgainTitle);
}

QTEST_MAIN(TestAppTray)
#include "tst_app_tray.moc"
