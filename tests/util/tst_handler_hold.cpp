// Timer ticks that come while an operation holds the queues: they wait for
// the hold, run once, and never run for a timer that was switched off or
// destroyed meanwhile.

#include "util/HandlerGuard.h"

#include <QObject>
#include <QTest>
#include <QTimer>

#include <memory>

class TestHandlerHold : public QObject {
    Q_OBJECT

private slots:
    void tickDuringAHoldRunsOnceAfterIt();
    void timerGoneWhileItsTickWaited_data();
    void timerGoneWhileItsTickWaited();
};

void TestHandlerHold::tickDuringAHoldRunsOnceAfterIt()
{
    QTimer timer;
    int runs = 0;
    connectTimer(timer, 1, this, [&] { ++runs; });
    {
        HandlerHold hold;
        timer.start();
        QTest::qWait(30); // several ticks, all held
        QCOMPARE(runs, 0);
        timer.stop();
        timer.start(3600 * 1000); // still on, no tick of its own before the end
    }
    QCOMPARE(runs, 0); // queued: after the operation has returned
    QTRY_COMPARE(runs, 1);
    QTest::qWait(20);
    QCOMPARE(runs, 1);
}

// The queue that owned the timer was closed during the hold (or the timer
// switched off): its waiting tick must neither run nor touch the timer.
void TestHandlerHold::timerGoneWhileItsTickWaited_data()
{
    QTest::addColumn<bool>("destroyed");
    QTest::newRow("switched off") << false;
    QTest::newRow("destroyed") << true;
}

void TestHandlerHold::timerGoneWhileItsTickWaited()
{
    QFETCH(bool, destroyed);
    auto timer = std::make_unique<QTimer>();
    int runs = 0;
    connectTimer(*timer, 1, this, [&] { ++runs; });
    {
        HandlerHold hold;
        timer->start();
        QTest::qWait(20); // ticks came and wait for the hold
        if (destroyed)
            timer.reset();
        else
            timer->stop();
    }
    QTest::qWait(30);
    QCOMPARE(runs, 0);
}

QTEST_GUILESS_MAIN(TestHandlerHold)
#include "tst_handler_hold.moc"
