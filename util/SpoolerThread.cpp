#include "SpoolerThread.h"

#include "HandlerGuard.h"
#include "Log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QTimer>

#include <memory>

namespace {
// An answer on its way from the spooler's thread to the caller.
// state: running, then answered (by the spooler's thread) or abandoned (by
// the caller), whichever comes first.
enum : int { running, answered, abandoned };
template <typename T>
struct Pending {
    QSemaphore done;
    T result{};
    std::atomic<int> state{running};
};
}

SpoolerThread::SpoolerThread(Spooler &inner) : m_inner(inner), m_thread(new QThread)
{
    m_thread->setObjectName(QStringLiteral("spooler"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
}

SpoolerThread::~SpoolerThread() { stop(); }

void SpoolerThread::stop()
{
    if (m_stopped.exchange(true))
        return;
    m_thread->quit();
    // A request under way ends by its own time limit; one that does not is
    // left to the process's end rather than holding it up.
    if (m_thread->wait(waitLimitMs()))
        delete m_thread;
    m_thread = nullptr;
}

int SpoolerThread::waitLimitMs() { return 2 * requestTimeoutMs() + 1000; }

template <typename T>
T SpoolerThread::call(std::function<T()> request, const T &noAnswer)
{
    if (m_stopped || m_overdue)
        return noAnswer;
    auto pending = std::make_shared<Pending<T>>();
    QCoreApplication *app = QCoreApplication::instance();
    const bool onAppThread = app && QThread::currentThread() == app->thread();
    QAbstractEventDispatcher *dispatcher = onAppThread ? QAbstractEventDispatcher::instance() : nullptr;
    QMetaObject::invokeMethod(
        m_worker,
        [this, pending, request = std::move(request), dispatcher] {
            pending->result = request();
            if (pending->state.exchange(answered) == abandoned)
                m_overdue = false; // the thread is free again
            pending->done.release();
            if (dispatcher)
                dispatcher->wakeUp();
        },
        Qt::QueuedConnection);

    const QDeadlineTimer deadline(waitLimitMs());
    bool got = false;
    if (onAppThread) {
        // The event loop runs while the answer is awaited; the queues'
        // handlers wait for it. Each round blocks until an event, the
        // answer's wake-up or the deadline: nothing spins, even once the
        // application is quitting (the dispatcher is asked directly).
        HandlerHold hold;
        QTimer limit;
        limit.setSingleShot(true);
        limit.start(int(deadline.remainingTime()));
        while (!(got = pending->done.tryAcquire()) && !deadline.hasExpired())
            dispatcher->processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    } else {
        got = pending->done.tryAcquire(1, int(deadline.remainingTime()));
    }
    if (got)
        return pending->result;
    // Nothing waits for the answer any more, and later requests do not
    // queue behind it, until it has come.
    m_overdue = true;
    if (pending->state.exchange(abandoned) == answered) {
        m_overdue = false;
        pending->done.acquire();
        return pending->result;
    }
    logLine(QStringLiteral("spooler: no answer from the print system within %1 ms").arg(waitLimitMs()));
    return noAnswer;
}

Spooler::Printer SpoolerThread::printer(const QString &name)
{
    return call<Printer>([this, name] { return m_inner.printer(name); }, notAnswering(QString()));
}

int SpoolerThread::submit(const Document &document, QString *error)
{
    struct Handed {
        int id = 0;
        QString error;
    };
    const Handed handed = call<Handed>(
        [this, document] {
            Handed result;
            result.id = m_inner.submit(document, &result.error);
            return result;
        },
        Handed{0, notAnswering(QString()).reason});
    if (handed.id <= 0 && error)
        *error = handed.error;
    return handed.id;
}

Spooler::Job SpoolerThread::job(const QString &printer, int id)
{
    // Not known to be lost: the last known state of the job stands.
    Job unknown;
    unknown.id = id;
    unknown.reason = notAnswering(QString()).reason;
    return call<Job>([this, printer, id] { return m_inner.job(printer, id); }, unknown);
}

Spooler::Job SpoolerThread::findJob(const QString &printer, const QString &title, const QDateTime &since)
{
    return call<Job>([this, printer, title, since] { return m_inner.findJob(printer, title, since); }, Job{});
}

void SpoolerThread::printerLater(const QString &name, QObject *context, std::function<void(const Printer &)> done)
{
    if (m_stopped || m_overdue) {
        const Printer answer = notAnswering(QString());
        QMetaObject::invokeMethod(
            &m_home, [guard = QPointer<QObject>(context), done, answer] { if (guard) done(answer); },
            Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        m_worker,
        [this, name, guard = QPointer<QObject>(context), done = std::move(done)] {
            const Printer answer = m_inner.printer(name);
            QMetaObject::invokeMethod(
                &m_home, [guard, done, answer] { if (guard) done(answer); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
