#include "RenderWorker.h"

#include "util/HandlerGuard.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QThread>

#include <exception>

namespace {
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
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        job();
        return;
    }

    HandlerHold hold;
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    QMetaObject::invokeMethod(
        workerThreadContext(),
        [&] {
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            QMetaObject::invokeMethod(
                &loop,
                [&] {
                    done = true;
                    loop.quit();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    // The job uses this frame: however the loop is told to end (the
    // application quitting), it is left only once the job is over.
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (failure)
        std::rethrow_exception(failure);
}
