/*
 * Runs handlers under one error policy. While a HandlerHold stands, timer ticks are parked in a
 * module-wide list, and the end of the outermost hold posts them again as zero-delay events. Each
 * posted tick goes through runOrDefer once more, so it waits again if a new hold has begun.
 */
#include "HandlerGuard.h"

#include "AppError.h"
#include "ErrorNotices.h"
#include "Log.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace {
struct Deferred {
    // Deduplication key: the timer's address for timer ticks.
    const void *key;
    // A QPointer reads null both when none was given and when its object died; this flag tells the
    // two apart.
    bool hasContext;
    QPointer<QObject> context;
    std::function<void()> handler;
};
int holdDepth = 0;
QList<Deferred> deferred;
}

HandlerHold::HandlerHold() { ++holdDepth; }

HandlerHold::~HandlerHold()
{
    if (--holdDepth > 0)
        return;
    // The list is emptied before the ticks are posted, so ticks deferred by a later hold start a
    // fresh list.
    const QList<Deferred> waiting = std::move(deferred);
    deferred.clear();
    for (const Deferred &d : waiting) {
        if (d.hasContext && !d.context)
            continue; // its owner is gone
        // Queued, so they run after the operation that held them has
        // returned, not inside it; and asked again then, since another
        // hold may have begun in between (the next print's render).
        QObject *context = d.hasContext ? d.context.data() : QCoreApplication::instance();
        QTimer::singleShot(0, context, [key = d.key, context = d.hasContext ? d.context.data() : nullptr,
                                        handler = d.handler] { HandlerHold::runOrDefer(key, context, handler); });
    }
}

bool HandlerHold::active() { return holdDepth > 0; }

void HandlerHold::runOrDefer(const void *key, QObject *context, std::function<void()> handler)
{
    if (holdDepth == 0) {
        handler();
        return;
    }
    // E.g. a one-second timer ticking three times during a three-second layout keeps only its
    // first tick.
    if (key)
        for (const Deferred &d : std::as_const(deferred))
            if (d.key == key)
                return;
    deferred.append({key, context != nullptr, context, std::move(handler)});
}

void guarded(const std::function<void()> &handler)
{
    QString message;
    try {
        handler();
        return;
    } catch (const SilentAbort &) {
        return;
    } catch (const AppError &error) {
        // Link loss is checked before an unavailable database, and neither reaches an error box.
        if (error.connectionLost()) {
            ErrorNotices::connectionLost(error.message());
            return;
        }
        if (error.databaseUnavailable()) {
            ErrorNotices::databaseUnavailable(error.message());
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
    // Forced to repeat; the caller still starts the timer.
    timer.setSingleShot(false);
    QObject::connect(&timer, &QTimer::timeout, context, [&timer, context, handler = std::move(handler)] {
        if (!HandlerHold::active()) {
            guarded(handler);
            return;
        }
        // A timer switched off, or gone, while its tick waited does not run.
        HandlerHold::runOrDefer(&timer, context, [waiting = QPointer<QTimer>(&timer), handler] {
            // Checked when the tick finally runs, not when it was deferred.
            if (waiting && waiting->isActive())
                guarded(handler);
        });
    });
}
