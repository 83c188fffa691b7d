/*
 * Pause::current hands out the real pause, which waits on a Qt single-shot timer bound to
 * `context`, unless a test pause was installed through install. CountingPause ends each wait at
 * once and adds up calls and milliseconds; ManualPause keeps the latest wait until finish() ends
 * it.
 */
#include "Pause.h"

#include "HandlerGuard.h"

#include <QPointer>
#include <QTimer>

namespace {
Pause realPause;
Pause *installedPause = nullptr;
}

void Pause::start(int milliseconds, QObject *context, std::function<void()> done)
{
    // A pause that ends while a document renders ends after it.
    QTimer::singleShot(milliseconds, context, [context, done = std::move(done)] {
        HandlerHold::runOrDefer(nullptr, context, done);
    });
}

Pause &Pause::current() { return installedPause ? *installedPause : realPause; }
void Pause::install(Pause *pause) { installedPause = pause; }

void CountingPause::start(int milliseconds, QObject *, std::function<void()> done)
{
    ++calls;
    total += milliseconds;
    done();
}

void ManualPause::start(int milliseconds, QObject *context, std::function<void()> done)
{
    m_milliseconds = milliseconds;
    QPointer<QObject> guard(context);
    m_done = [guard, done = std::move(done)] {
        if (guard)
            done();
    };
}

void ManualPause::finish()
{
    // The callback is moved out and cleared before it runs, so running() is false during the call
    // and `done` may start a new pause without it being overwritten or run twice.
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done)
        done();
}
