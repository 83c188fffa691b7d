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
#include "app/DesktopNotifications.h"
#include "queue/Guia1.h"
#include "queue/PrintFailures.h"
#include "queue/SingleConsole.h"
#include "util/Clock.h"
#include "util/ConsoleStatus.h"
#include "util/ErrorNotices.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QSignalSpy>
#include <QProcess>
#include <QTemporaryDir>
#ifdef BANDELI_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif
#include <QTest>

namespace {
// Records every call ConsoleTray makes into public fields that the tests read back. The
// availability flag is a field too, so a test can take the tray away and give it back at will.
class RecordingTray : public TrayBackend {
public:
    // Answers from isAvailable, so a test that flips the field and then calls checkAvailability
    // sees the tray vanish or return.
    bool available() const override { return isAvailable; }
    void setVisible(bool on) override { visible = on; }
    void setIcon(const QIcon &value) override { icon = value; }
    void setToolTip(const QString &text) override { toolTip = text; }
    void setMenu(QMenu *value) override { menu = value; }
    // Joins title and text with ": " so each notification is one string a test can compare; the
    // warning flag is dropped, so the tests here cannot tell a warning from a plain message.
    void showMessage(const QString &title, const QString &text, bool) override { messages << title + ": " + text; }
    // Emits activated as a click on the icon would; the window tests expect this to bring a hidden
    // main window back.
    void click() { emit activated(); }

    // Starts available and not visible, with no menu, so a test that finds visible true or a menu
    // set knows ConsoleTray did it.
    bool isAvailable = true;
    bool visible = false;
    QIcon icon;
    QString toolTip;
    QMenu *menu = nullptr;
    QStringList messages;
};

// One row's inputs for stateFollowsTheCause; an empty cause means that queue is printing, and
// holder may stay empty while heldElsewhere is true.
struct Facts {
    QString causeGuia1;
    QString causeGuia2;
    bool connectionLost = false;
    bool heldElsewhere = false;
    QString holder;
};

// Matches the action's text exactly and returns null when none matches; callers trigger the result
// at once, so a renamed menu entry fails the test by a null dereference rather than by a
// comparison.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}
}
#ifdef BANDELI_HAVE_DBUS
namespace {
// A stand-in for the desktop's notification service: records each
// notification it is sent.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // One line per Notify call, in the form "app | summary: body", so a test can check the sender,
    // the title and the text at once.
    QStringList received;
public slots:
    // Exported over D-Bus with the argument list of the Notify method of the desktop notifications
    // interface, so a real client call reaches it. Only the app name, summary and body are kept.
    // The id returned is the new count, so the ids are 1, 2 and so on.
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(replacesId)
        Q_UNUSED(icon)
        Q_UNUSED(actions)
        Q_UNUSED(hints)
        Q_UNUSED(timeout)
        received << appName + QStringLiteral(" | ") + summary + QStringLiteral(": ") + body;
        return uint(received.size());
    }
};

// A tray backend of a desktop without a tray, whose notifications go to
// the service on a private bus.
class NoTrayDesktop : public RecordingTray {
public:
    // Reports no tray from the start, so ConsoleTray has to send its notices through
    // notifyWithoutTray; m_bus is the address of the private bus.
    explicit NoTrayDesktop(QString bus) : m_bus(std::move(bus)) { isAvailable = false; }
    // QVERIFY inside a void function returns from it and marks the running test failed, so a
    // failed send shows in the test that caused it.
    void notifyWithoutTray(const QString &title, const QString &text, bool warning) override
    {
        QVERIFY(DesktopNotifications::show(title, text, warning, m_bus));
    }

private:
    QString m_bus;
};
}
#endif

// Both types become QTest columns and QFETCH targets, which needs them registered as metatypes.
Q_DECLARE_METATYPE(Facts)
Q_DECLARE_METATYPE(ConsoleStatus::Kind)

class TestAppTray : public QObject {
    Q_OBJECT
private slots:
    // Sets the fonts once, before any test builds a widget or saves a picture.
    void initTestCase() { AppFonts::setup(); }
    void stateFollowsTheCause_data();
    void stateFollowsTheCause();
    void oneNotificationPerCause();
    void oneNotificationPerStopWhileItsWordsChange_data();
    void oneNotificationPerStopWhileItsWordsChange();
    void withoutATrayNotificationsGoToTheDesktopService();
    void minimiseHidesInTheTrayAndTheMenuBringsItBack();
    void trayThatGoesAwayGivesTheWindowBack();
    void queueFailureReachesTheTray();
    void pausedPrinterReachesTheTrayBeforeAFailure();
    void unreachableStoreIsNotAnotherHolder();
    void picturesOfTheStates();
};

// Each row gives the causes and flags, then the kind and tooltip expected. The "no connection" row
// also sets a queue cause, and NoConnection must still win. A holder left empty turns into the
// words "outra estação".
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

// The status starts out printing and the tray is built before any setter runs, so the row checks
// that the tray follows later changes; all four setters run every time, even with their empty or
// false values.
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
    // Whatever the kind, the icon stays shown and has a picture.
    QVERIFY(backend->visible);
    QVERIFY(!backend->icon.isNull());
}

void TestAppTray::oneNotificationPerCause()
{
    // With the clock fixed, "within a minute" and the quiet period are counted in time the test
    // controls; the guard removes the clock even when a comparison returns early.
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    Clock::install(&clock);
    const auto restore = qScopeGuard([] { Clock::install(nullptr); });
    ConsoleStatus status;
    // Records each notify emission; at(i).at(0) is its title and at(i).at(1) its text.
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

// A queue whose cause keeps its kind while its words change (a PDF folder
// that cannot be written names each file, with the time in it; the
// spooler's message about a paused printer changes): one "impressão
// parada" and one "impressão normalizada" per stop.
void TestAppTray::oneNotificationPerStopWhileItsWordsChange_data()
{
    QTest::addColumn<bool>("printerLine");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("words");
    QTest::newRow("PDF folder not writable, one file name per failure")
        << false << int(PrintOutcome::PrinterUnavailable)
        << QStringLiteral("não foi possível gravar /srv/pdf/20261212-1000%1_Guia1.pdf: permissão negada");
    QTest::newRow("paused printer, spooler's words change")
        << true << int(PrintOutcome::PrinterUnavailable) << QStringLiteral("Impressora Balcao: pausada (job %1 held)");
}

void TestAppTray::oneNotificationPerStopWhileItsWordsChange()
{
    QFETCH(bool, printerLine);
    QFETCH(int, status);
    QFETCH(QString, words);
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    Clock::install(&clock);
    const auto restore = qScopeGuard([] { Clock::install(nullptr); });
    ConsoleStatus status1;
    QSignalSpy notes(&status1, &ConsoleStatus::notify);
    PrintFailures failures;
    Conexao closed; // the template's mark cannot be read: no template
    for (int i = 0; i < 12; ++i) {
        // Fills %1 with the try's number padded to two digits: try 3 gives "03", so no two tries
        // read the same.
        const QString text = words.arg(i, 2, 10, QLatin1Char('0'));
        if (printerLine) {
            status1.setPrinterCause(QStringLiteral("Guia 1"), text,
                                    QStringLiteral("printer|Balcao|%1").arg(int(PrinterState::Paused)));
        } else {
            // Each failure belongs to a new entry, with ordem 100 up to 111, so PrintFailures sees
            // twelve entries that share one cause.
            QueueEntry entry;
            entry.ordem = QString::number(100 + i);
            failures.record(closed, entry, PrintOutcome(PrintOutcome::Status(status), text), clock.now());
            // The key is passed along with the words, so the status can tell that the stop is the
            // same one even though the text differs each time.
            status1.setQueueCause(QStringLiteral("Guia 1"), failures.cause(), failures.causeKey());
        }
        // The cause shown is always the newest words, though none of them after the first makes a
        // notification.
        QCOMPARE(status1.cause(), QStringLiteral("Guia 1 sem imprimir: ") + text); // the latest words
        clock.advance(5000);
    }
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.at(0).at(0).toString(), ConsoleStatus::stoppedTitle);
    if (printerLine) {
        status1.setPrinterCause(QStringLiteral("Guia 1"), QString());
    } else {
        // "111" is the ordem of the last try (100 + 11); the test expects that printing it ends
        // the stop, so the next cause given to the status is the one that means printing again.
        failures.printed(QStringLiteral("111"));
        status1.setQueueCause(QStringLiteral("Guia 1"), failures.cause(), failures.causeKey());
    }
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(1).at(0).toString(), ConsoleStatus::worksAgainTitle);
}

// A desktop without a tray (stock GNOME): the stop and its end reach the
// desktop's notification service, a stand-in on a private session bus.
void TestAppTray::withoutATrayNotificationsGoToTheDesktopService()
{
#ifndef BANDELI_HAVE_DBUS
    QSKIP("built without Qt D-Bus");
#else
    // Starts a private session bus that writes its address on stdout; a machine without
    // dbus-daemon skips the test instead of failing it.
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                 QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000))
        QSKIP("no dbus-daemon here");
    // Stops the daemon on every way out of the test, failures included.
    const auto stop = qScopeGuard([&daemon] {
        daemon.terminate();
        daemon.waitForFinished(5000);
    });
    // The first line the daemon writes is the bus address that both sides connect to.
    QVERIFY(daemon.waitForReadyRead(10000));
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    QVERIFY2(!address.isEmpty(), "dbus-daemon gave no address");

    NotificationService service;
    // Registers the recording service under the path and service name DesktopNotifications uses,
    // so a notification sent on this bus lands in service.received.
    QDBusConnection standIn = QDBusConnection::connectToBus(address, QStringLiteral("stand-in"));
    QVERIFY(standIn.isConnected());
    QVERIFY(standIn.registerObject(DesktopNotifications::path, &service, QDBusConnection::ExportAllSlots));
    QVERIFY(standIn.registerService(DesktopNotifications::service));

    ConsoleStatus status;
    auto *backend = new NoTrayDesktop(address);
    ConsoleTray tray(status, backend, nullptr);
    // With no tray available, the icon is never shown.
    QVERIFY(!tray.shown());
    status.setQueueCause(QStringLiteral("Guia 1"), QStringLiteral("a impressora Balcao está pausada"));
    status.setQueueCause(QStringLiteral("Guia 1"), QString());
    // The calls go over the bus and arrive through the event loop, so the count is polled until it
    // reaches 2.
    QTRY_COMPARE(service.received.size(), 2);
    QCOMPARE(service.received.at(0), QStringLiteral("Bandeli | ") + ConsoleStatus::stoppedTitle
                                         + QStringLiteral(": Guia 1 sem imprimir: a impressora Balcao está pausada"));
    QCOMPARE(service.received.at(1), QStringLiteral("Bandeli | ") + ConsoleStatus::worksAgainTitle + QStringLiteral(": ")
                                         + ConsoleStatus::worksAgainText);
    QVERIFY(backend->messages.isEmpty()); // no tray to show them in
    // Drops both named connections so a later test cannot reuse one bound to a daemon the guard is
    // about to stop.
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    QDBusConnection::disconnectFromBus(QStringLiteral("bandeli-notifications"));
#endif
}

namespace {
// Sets queue 1's printer before the window is built and opens the connection before the first
// show, so queue 1 runs. The factory lambda writes the backend it creates into the caller's
// pointer, so that pointer is null until the window asks for a tray.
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
    // With a tray shown, "Minimizar" hides the window rather than minimising it, and queue 1 keeps
    // fetching.
    QTest::mouseClick(window->PnlMinimizar, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QVERIFY(window->guia1().TimeGuia1Buscar_Ped.isActive());

    QVERIFY(backend->menu);
    // Both the menu's "Mostrar" and a click on the icon bring the hidden window back.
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
    // Only the second trigger, answered Yes, ends the application, and it ends with status 0.
    QCOMPARE(f.endStatuses, QList<int>{0});
}

// If the tray vanishes while the window is hidden, checkAvailability must show the window again
// and hide the icon; "Minimizar" then falls back to an ordinary minimise. When the tray returns,
// the icon comes back and hiding works again. showNormal first undoes that minimise.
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

// The lasting notice of a lost link is what makes the kind NoConnection and the first tray
// message; clearing the notice gives Printing and exactly one message that it works again.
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

// The printerState service returns spooler by reference, so changing spooler changes what the next
// list refresh reads; the window reports a paused printer before any print is tried.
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
        // Failures that carry other words for the same pause, 20 of them 5 seconds apart, add no
        // message because the stop is already told.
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

// Writes a 32 by 32 picture of the icon for each kind, and one of the menu, into a screenshots
// folder next to the test program.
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
    // Clears the link and the queue cause before the claim, so the last picture shows only the
    // state of being held elsewhere.
    status.setConnectionLost(false);
    status.setQueueCause(QStringLiteral("Guia 1"), QString());
    status.setHeldElsewhere(true, QStringLiteral("CAIXA2"));
    save(QStringLiteral("held-elsewhere"));
    // The menu is never shown, so it is sized by hand before it is grabbed.
    tray.menu()->adjustSize();
    QVERIFY(tray.menu()->grab().save(folder + QStringLiteral("/tray-menu.png")));
}

void TestAppTray::unreachableStoreIsNotAnotherHolder()
{
    // The store folder taken away under a running console: its claim cannot
    // be asked, which says nothing of another workstation; the queues stand
    // still with the reason, and no one is named as their holder.
    QTemporaryDir dir;
    // A fresh store in a temporary folder, with the connection open on it and the console allowed
    // to run with no problem.
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    DemoStore::createEmpty(folder);
    Conexao conexao;
    conexao.setServer(DemoStore::serverFor(folder));
    conexao.open();
    SingleConsole console(conexao);
    QVERIFY(console.mayRun());
    QVERIFY(console.problem().isEmpty());

    // Renaming the folder takes the store away while the connection is still open. The claim then
    // cannot be asked: the console may not run, it is not held, no holder is named, and the
    // problem gives the reason.
    QVERIFY(QDir().rename(folder, folder + QStringLiteral("-fora")));
    QVERIFY(!console.mayRun());
    QVERIFY(!console.held());
    QVERIFY(console.holder().isEmpty());
    QVERIFY2(!console.problem().isEmpty(), "the reason the claim could not be asked");

    ConsoleStatus status;
    QSignalSpy notes(&status, &ConsoleStatus::notify);
    // The claim problem turns into a stopped queue whose cause carries the problem's text; exactly
    // one notification is sent.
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

// The moc include is needed because this .cpp declares Q_OBJECT classes of its own.
QTEST_MAIN(TestAppTray)
#include "tst_app_tray.moc"
