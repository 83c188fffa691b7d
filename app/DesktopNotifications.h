#pragma once

#include <QString>

// The desktop's notification service (org.freedesktop.Notifications on the
// session's D-Bus), for a desktop that shows no tray (stock GNOME): the
// console's notifications go there directly. Linux only; elsewhere, and
// where the program was built without Qt D-Bus, there is none.
class DesktopNotifications {
public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    // Sends one notification to the service on the bus at `busAddress`
    // (empty: the session's bus), without waiting for its answer. False
    // when there is no bus to send it on.
    static bool show(const QString &title, const QString &text, bool warning, const QString &busAddress = QString());
    static bool supported();
};
