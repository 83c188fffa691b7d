#include "HandlerGuard.h"

#include "AppError.h"
#include "Log.h"
#include "UserDialogs.h"

#include <QObject>
#include <QTimer>

void guarded(const std::function<void()> &handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (const SilentAbort &) {
        return;
    } catch (const AppError &error) {
        message = error.message();
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    }
    logLine(QStringLiteral("error: %1").arg(message));
    UserDialogs::current().message(message, QString(), DialogIcon::Error);
}

void connectTimer(QTimer &timer, int intervalMs, QObject *context, std::function<void()> handler)
{
    timer.setInterval(intervalMs);
    timer.setSingleShot(false);
    QObject::connect(&timer, &QTimer::timeout, context, [handler = std::move(handler)] { guarded(handler); });
}
