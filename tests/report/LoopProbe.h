#pragma once

// Watches the window's event loop while an operation runs: a timer on the
// calling thread notes the longest time between two of its ticks.
//
// A gap counts the time the thread worked, waited or slept, but not the
// time it was ready to run and the machine gave it no core (the run-queue
// delay the kernel keeps per thread in /proc/thread-self/schedstat). On a
// loaded machine that delay can reach hundreds of milliseconds on any
// thread, however little it does; a stall of the program's own (layout on
// this thread, a blocking wait for a worker, a lock held elsewhere) still
// counts in full. Where the kernel does not keep it, the wall time is used.

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

class LoopProbe {
public:
    explicit LoopProbe(QObject *context, int intervalMs = 10)
    {
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, context, [this] { tick(); });
    }

    void start()
    {
        m_clock.start();
        m_lastWall = 0;
        m_lastWaitNs = runQueueWaitNs();
        m_timer.start();
    }
    void stop()
    {
        m_took = m_clock.elapsed();
        m_timer.stop();
    }

    int ticks() const { return m_ticks; }
    qint64 tookMs() const { return m_took; }
    // The longest gap between ticks without the machine's run-queue delay,
    // and the same in wall time.
    qint64 longestMs() const { return m_longest; }
    qint64 longestWallMs() const { return m_longestWall; }
    QString summary() const
    {
        return QStringLiteral("%1 ticks in %2 ms; longest gap %3 ms (%4 ms wall)")
            .arg(m_ticks)
            .arg(m_took)
            .arg(m_longest)
            .arg(m_longestWall);
    }

private:
    void tick()
    {
        const qint64 wall = m_clock.elapsed();
        const qint64 waitNs = runQueueWaitNs();
        const qint64 gapWall = wall - m_lastWall;
        const qint64 gap = gapWall - (waitNs - m_lastWaitNs) / 1000000;
        m_longestWall = qMax(m_longestWall, gapWall);
        m_longest = qMax(m_longest, gap);
        m_lastWall = wall;
        m_lastWaitNs = waitNs;
        ++m_ticks;
    }

    // Nanoseconds this thread has spent ready to run without a core; 0
    // where the kernel does not say.
    static qint64 runQueueWaitNs()
    {
        QFile file(QStringLiteral("/proc/thread-self/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastWall = 0;
    qint64 m_lastWaitNs = 0;
    qint64 m_longest = 0;
    qint64 m_longestWall = 0;
    qint64 m_took = 0;
    int m_ticks = 0;
};
