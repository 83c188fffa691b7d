/*
 * Puts the desktop's tray behind the TrayBackend interface. The QSystemTrayIcon is made as a child
 * of the backend, so it lives and dies with it, and each setter hands its value straight to that
 * icon. A click on the icon becomes the activated signal. A notification made while there is no
 * tray goes to DesktopNotifications instead.
 */
#include "TrayBackend.h"

#include "DesktopNotifications.h"

#include <QSystemTrayIcon>

namespace {
// How long a notification stays, where the desktop lets the program say.
constexpr int messageMilliseconds = 10000;
}

SystemTrayBackend::SystemTrayBackend(QObject *parent) : TrayBackend(parent), m_icon(new QSystemTrayIcon(this))
{
    // Only a single click (Trigger) or a double click emits activated. A right click (Context),
    // which opens the menu, and a middle click are dropped, so opening the menu never also counts
    // as a click on the icon.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit activated();
    });
}

bool SystemTrayBackend::available() const { return QSystemTrayIcon::isSystemTrayAvailable(); }
void SystemTrayBackend::setVisible(bool visible) { m_icon->setVisible(visible); }
void SystemTrayBackend::setIcon(const QIcon &icon) { m_icon->setIcon(icon); }
void SystemTrayBackend::setToolTip(const QString &text) { m_icon->setToolTip(text); }
void SystemTrayBackend::setMenu(QMenu *menu) { m_icon->setContextMenu(menu); }

void SystemTrayBackend::showMessage(const QString &title, const QString &text, bool warning)
{
    // The flag picks Warning or Information; the 10000 ms is only a hint the desktop may ignore.
    m_icon->showMessage(title, text, warning ? QSystemTrayIcon::Warning : QSystemTrayIcon::Information,
                        messageMilliseconds);
}

void SystemTrayBackend::notifyWithoutTray(const QString &title, const QString &text, bool warning)
{
    DesktopNotifications::show(title, text, warning);
}
