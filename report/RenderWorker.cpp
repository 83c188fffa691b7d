#include "RenderWorker.h"

#include "ReportError.h"

#include "util/EndRequest.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <exception>
#include <memory>

namespace {
// How often an abandoned layout is looked at while the program ends.
constexpr int abandonPollMs = 20;

// The one thread prints are laid out on, kept for the program's life: Qt
// keeps its fonts (the engines fontconfig matched, the glyphs shaped) per
// thread, and a thread of its own for each print matched every font again
// and took its stack and heap afresh. It ends before the application's
// fonts go (a post routine runs first thing in the application's
// destructor).
QMutex workerMutex;
QThread *worker = nullptr;
QObject *workerContext = nullptr;

void stopWorker()
{
    QMutexLocker lock(&workerMutex);
    if (!worker)
        return;
    workerContext->deleteLater();
    worker->quit();
    worker->wait();
    delete worker;
    worker = nullptr;
    workerContext = nullptr;
}

QObject *workerThreadContext()
{
    QMutexLocker lock(&workerMutex);
    if (!worker) {
        worker = new QThread;
        worker->setObjectName(QStringLiteral("render"));
        workerContext = new QObject;
        workerContext->moveToThread(worker);
        worker->start();
        qAddPostRoutine(stopWorker);
    }
    return workerContext;
}
}

void RenderWorker::run(const std::function<void()> &job)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        job();
        return;
    }

    HandlerHold hold;
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    // Released by the job's thread as it ends, after it has asked the loop
    // to stop; shared, since the job's thread still holds it then.
    auto finished = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        workerThreadContext(),
        [&, finished] {
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                &loop,
                [&done, &loop] {
                    done = true;
                    loop.quit();
                },
                Qt::QueuedConnection);
            finished->release();
        },
        Qt::QueuedConnection);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (done) {
        finished->acquire();
    } else {
        // The loop was told to end before the job did: the application is
        // quitting, and every event loop would now return at once. The
        // layout is abandoned (it checks EndRequest) and awaited without
        // spinning; a data view it reads on this thread (an ODBC session
        // is this thread's alone) is still answered meanwhile. The job's
        // request to stop the loop goes with the loop.
        EndRequest::raise();
        logLine(QStringLiteral("ending: the layout in progress is abandoned"));
        while (!finished->tryAcquire(1, abandonPollMs))
            QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void RenderWorker::throwIfAbandoned()
{
    if (EndRequest::raised())
        throw ReportError(QStringLiteral("o programa está sendo encerrado; o relatório não foi montado"));
}
