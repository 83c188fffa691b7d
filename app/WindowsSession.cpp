#include "WindowsSession.h"

#if defined(Q_OS_WIN)

#include "util/Log.h"
#include "util/WorkInProgress.h"

#include <QByteArray>
#include <QCoreApplication>

#include <qt_windows.h>

namespace WindowsSession {

namespace {
const wchar_t *const heldReason = L"O Bandeli está terminando uma impressão.";
}

bool SessionEndFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG *msg = static_cast<const MSG *>(message);
    switch (msg->message) {
    case WM_QUERYENDSESSION:
        if (!WorkInProgress::busy())
            return false; // Qt answers yes
        if (!m_held.contains(msg->hwnd)) {
            ShutdownBlockReasonCreate(msg->hwnd, heldReason);
            m_held.append(msg->hwnd);
            logLine(QStringLiteral("the Windows session wants to end; held until the print under way is marked"));
        }
        *result = FALSE;
        return true;
    // WM_ENDSESSION is the program's clean end (SessionEnd): it finishes
    // the print under way, releases the claim and the lock, then exits.
    default:
        return false;
    }
}

void SessionEndFilter::release()
{
    for (void *window : std::as_const(m_held))
        ShutdownBlockReasonDestroy(static_cast<HWND>(window));
    m_held.clear();
}

void install()
{
    // Held until the process ends; a second copy of the program opens the
    // same mutex, which is what the installer looks for as well.
    CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t *>(runningMutexName));
    static SessionEndFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    WorkInProgress::setIdleObserver([] { filter.release(); });
}

} // namespace WindowsSession

#else

namespace WindowsSession {
bool SessionEndFilter::nativeEventFilter(const QByteArray &, void *, qintptr *) { return false; }
void SessionEndFilter::release() {}
void install() {}
} // namespace WindowsSession

#endif
