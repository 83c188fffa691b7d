#include "DesktopNotifications.h"

#include "util/Log.h"

#include <QtGlobal>
#if !defined(Q_OS_WIN) && defined(BANDELI_HAVE_DBUS)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#endif

namespace {
// How long a notification stays, where the service lets the program say.
constexpr int expireMilliseconds = 10000;
// The service's urgency levels (low, normal, critical).
constexpr unsigned char urgencyNormal = 1;
constexpr unsigned char urgencyCritical = 2;
}

bool DesktopNotifications::supported()
{
#if !defined(Q_OS_WIN) && defined(BANDELI_HAVE_DBUS)
    return true;
#else
    return false;
#endif
}

bool DesktopNotifications::show(const QString &title, const QString &text, bool warning, const QString &busAddress)
{
#if !defined(Q_OS_WIN) && defined(BANDELI_HAVE_DBUS)
    QDBusConnection bus = busAddress.isEmpty()
        ? QDBusConnection::sessionBus()
        : QDBusConnection::connectToBus(busAddress, QStringLiteral("bandeli-notifications"));
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(warning ? urgencyCritical : urgencyNormal));
    call << QStringLiteral("Bandeli") << 0u << QStringLiteral("printer") << title << text << QStringList() << hints
         << expireMilliseconds;
    // Sent without waiting for the answer: a desktop that hangs must not
    // hold the window. A refusal is logged when it comes.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher *done) {
        const QDBusPendingReply<uint> reply = *done;
        if (reply.isError())
            logLine(QStringLiteral("desktop notification not shown: %1").arg(reply.error().message()));
        done->deleteLater();
    });
    return true;
#else
    Q_UNUSED(title)
    Q_UNUSED(text)
    Q_UNUSED(warning)
    Q_UNUSED(busAddress)
    return false;
#endif
}
