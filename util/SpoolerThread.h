#pragma once

#include "Spooler.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>

// Every request to the print system, made on a thread of its own so that a
// scheduler that does not answer never holds the window's thread.
//
// The requests of the wrapped spooler run one after another on that
// thread. A caller on the window's thread waits for the answer while its
// event loop runs (the window paints and answers; the queues' timer ticks
// wait, see HandlerHold); a caller on any other thread blocks. Either waits
// at most waitLimitMs(): past that the answer is "the print system does
// not answer" (Spooler::notAnswering), and while that request is still
// under way later ones get the same answer at once instead of queueing
// behind it. The wrapped spooler bounds each request by itself as well
// (Spooler::requestTimeoutMs), so the thread comes free again.
class SpoolerThread : public Spooler {
public:
    explicit SpoolerThread(Spooler &inner);
    ~SpoolerThread() override;
    Q_DISABLE_COPY_MOVE(SpoolerThread)

    Printer printer(const QString &name) override;
    int submit(const Document &document, QString *error) override;
    Job job(const QString &printer, int id) override;
    Job findJob(const QString &printer, const QString &title, const QDateTime &since) override;

    // Asks for a printer's state without waiting: `done` runs later on the
    // thread of `context` (unless it is gone by then) with the answer.
    void printerLater(const QString &name, QObject *context, std::function<void(const Printer &)> done);

    // How long a caller waits: the request's own limit and a margin for
    // the requests before it.
    static int waitLimitMs();

    // Ends the thread once the request under way is over (at most the
    // request time limit); later requests are answered as not answering.
    void stop();

private:
    template <typename T>
    T call(std::function<T()> request, const T &noAnswer);

    Spooler &m_inner;
    QThread *m_thread;           // left behind, never destroyed running, if a request never ends
    QObject *m_worker = nullptr; // lives on m_thread
    QObject m_home;              // lives on the creating thread; answers of printerLater arrive through it
    std::atomic<bool> m_overdue{false};
    std::atomic<bool> m_stopped{false};
};
