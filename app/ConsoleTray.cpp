/*
 * Keeps a tray icon in step with ConsoleStatus through a TrayBackend it owns. The constructor
 * builds the menu, wires the status's changed and notify signals, and starts a timer that calls
 * checkAvailability, so the icon appears or goes as the desktop gains or loses a tray. m_shown
 * records which state the backend was last put in. Notifications go to the tray while the icon is
 * shown, and through the backend's no-tray path otherwise.
 */
#include "ConsoleTray.h"

#include "Pictures.h"
#include "TrayBackend.h"
#include "util/ConsoleStatus.h"
#include "util/Log.h"

#include <QMenu>
#include <QTimer>
#include <QWidget>

namespace {
QColor colourOf(ConsoleStatus::Kind kind)
{
    switch (kind) {
    case ConsoleStatus::Kind::Printing: return QColor(40, 150, 70);
    case ConsoleStatus::Kind::QueueStopped: return QColor(225, 140, 20);
    case ConsoleStatus::Kind::NoConnection: return QColor(200, 40, 40);
    case ConsoleStatus::Kind::HeldElsewhere: return QColor(60, 110, 190);
    }
    // Reached only for a kind the switch does not name.
    return Qt::gray;
}
}

ConsoleTray::ConsoleTray(ConsoleStatus &status, TrayBackend *backend, QWidget *window, QObject *parent)
    : QObject(parent), m_status(status), m_backend(backend), m_window(window), m_menu(new QMenu),
      m_watch(new QTimer(this))
{
    // Reparenting makes the backend die with the tray, which is how the header's ownership rule is
    // kept.
    m_backend->setParent(this);
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    connect(m_menu->addAction(showText), &QAction::triggered, this, &ConsoleTray::showRequested);
    connect(m_menu->addAction(consolesText), &QAction::triggered, this, &ConsoleTray::consolesRequested);
    m_menu->addSeparator();
    connect(m_menu->addAction(closeText), &QAction::triggered, this, &ConsoleTray::closeRequested);
    m_backend->setMenu(m_menu);
    connect(m_backend, &TrayBackend::activated, this, &ConsoleTray::showRequested);
    connect(&m_status, &ConsoleStatus::changed, this, &ConsoleTray::showState);
    connect(&m_status, &ConsoleStatus::notify, this, [this](const QString &title, const QString &text) {
        // Every status other than Printing raises its notification as a warning.
        const bool warning = m_status.kind() != ConsoleStatus::Kind::Printing;
        if (m_shown)
            m_backend->showMessage(title, text, warning);
        else
            m_backend->notifyWithoutTray(title, text, warning);
    });
    m_watch->setInterval(watchMilliseconds);
    connect(m_watch, &QTimer::timeout, this, &ConsoleTray::checkAvailability);
    m_watch->start();
    // Both run once here, so the icon has a picture and the tray state is known without waiting
    // watchMilliseconds for the first tick.
    showState();
    checkAvailability();
}

ConsoleTray::~ConsoleTray()
{
    if (m_shown)
        m_backend->setVisible(false);
    // The menu is detached before it is deleted, so the backend keeps no pointer to a freed menu.
    m_backend->setMenu(nullptr);
    delete m_menu;
}

void ConsoleTray::checkAvailability()
{
    const bool available = m_backend->available();
    // Only a change is acted on, so the timer's repeated calls neither re-show the icon nor log
    // the same line again.
    if (available == m_shown)
        return;
    m_shown = available;
    m_backend->setVisible(available);
    logLine(available ? QStringLiteral("tray icon shown") : QStringLiteral("no tray: the window stays on the desktop"));
    // Hidden in a tray that went away: nobody could bring it back.
    if (!available && m_window && !m_window->isVisible())
        emit showRequested();
}

void ConsoleTray::showState()
{
    m_backend->setIcon(QIcon(Pictures::trayIcon(colourOf(m_status.kind()))));
    m_backend->setToolTip(m_status.toolTip());
}
