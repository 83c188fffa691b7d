#include "HandlerGuard.h"

#include "AppError.h"
#include "ErrorNotices.h"
#include "Log.h"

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
        if (error.connectionLost()) {
            ErrorNotices::connectionLost(error.message());
            return;
        }
        message = error.message();
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    }
    logLine(QStringLiteral("error: %1").arg(message));
    ErrorNotices::error(message);
}

void connectTimer(QTimer &timer, int intervalMs, QObject *context, std::function<void()> handler)
{
    timer.setInterval(intervalMs);
    timer.setSingleShot(false);
    QObject::connect(&timer, &QTimer::timeout, context, [handler = std::move(handler)] { guarded(handler); });
}
