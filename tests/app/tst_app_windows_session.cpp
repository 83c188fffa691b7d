// The end of a Windows session: the messages Windows sends when the user
// logs off or the machine shuts down, handed to the program's filter as the
// windows platform does.
#include "app/ApplicationEnd.h"
#include "app/WindowsSession.h"
#include "util/WorkInProgress.h"

#include <QTest>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

class TestAppWindowsSession : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { ApplicationEnd::setObserver({}); }
    void idleProgramLetsTheSessionEnd();
    void printUnderWayHoldsTheEnd();
    void endOfSessionEndsTheProgramOnce();
    void cancelledEndChangesNothing();

private:
    QList<int> m_ends;
};

#if defined(Q_OS_WIN)
namespace {
struct Answer {
    bool consumed;
    qintptr result;
};

Answer send(WindowsSession::SessionEndFilter &filter, UINT message, WPARAM wParam, HWND window = nullptr)
{
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = 0;
    qintptr result = -1;
    const bool consumed = filter.nativeEventFilter(QByteArrayLiteral("windows_generic_MSG"), &msg, &result);
    return {consumed, result};
}
}
#endif

void TestAppWindowsSession::init()
{
#if !defined(Q_OS_WIN)
    QSKIP("the Windows session's messages exist on Windows only");
#else
    ApplicationEnd::reset();
    m_ends.clear();
    ApplicationEnd::setObserver([this](int status) { m_ends << status; });
#endif
}

void TestAppWindowsSession::idleProgramLetsTheSessionEnd()
{
#if defined(Q_OS_WIN)
    WindowsSession::SessionEndFilter filter;
    // Qt answers the question itself (yes) when nothing is under way.
    QVERIFY(!send(filter, WM_QUERYENDSESSION, 0).consumed);
    QVERIFY(!filter.holding());
    // Other messages pass untouched.
    QVERIFY(!send(filter, WM_TIMER, 0).consumed);
#endif
}

void TestAppWindowsSession::printUnderWayHoldsTheEnd()
{
#if defined(Q_OS_WIN)
    WindowsSession::SessionEndFilter filter;
    {
        const WorkInProgress underWay;
        const Answer answer = send(filter, WM_QUERYENDSESSION, 0);
        QVERIFY(answer.consumed);
        QCOMPARE(answer.result, qintptr(FALSE));
        QVERIFY(filter.holding());
        // Asked again while still printing: the same answer.
        QCOMPARE(send(filter, WM_QUERYENDSESSION, 0).result, qintptr(FALSE));
    }
    filter.release();
    QVERIFY(!filter.holding());
    QVERIFY(!send(filter, WM_QUERYENDSESSION, 0).consumed);
    QVERIFY(m_ends.isEmpty()); // asking is not ending
#endif
}

void TestAppWindowsSession::endOfSessionEndsTheProgramOnce()
{
#if defined(Q_OS_WIN)
    WindowsSession::SessionEndFilter filter;
    // Every top-level window gets the message; Qt and the program's clean
    // end (SessionEnd) still see each one, and this filter ends nothing.
    QVERIFY(!send(filter, WM_ENDSESSION, TRUE).consumed);
    QVERIFY(!send(filter, WM_ENDSESSION, TRUE).consumed);
    QVERIFY(m_ends.isEmpty());
#endif
}

void TestAppWindowsSession::cancelledEndChangesNothing()
{
#if defined(Q_OS_WIN)
    // wParam FALSE: some program refused, the session goes on.
    WindowsSession::SessionEndFilter filter;
    QVERIFY(!send(filter, WM_ENDSESSION, FALSE).consumed);
    QVERIFY(m_ends.isEmpty());
    QVERIFY(!ApplicationEnd::terminated());
#endif
}

QTEST_GUILESS_MAIN(TestAppWindowsSession)
#include "tst_app_windows_session.moc"
