#include "SessionEnd.h"

#include "util/StopSignals.h"

#include <QGuiApplication>
#include <QSessionManager>

#if defined(Q_OS_WIN)
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <windows.h>

class SessionEnd::NativeFilter : public QAbstractNativeEventFilter {
public:
    explicit NativeFilter(SessionEnd &owner) : m_owner(owner) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "windows_generic_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        // The session really ends (wParam TRUE): the process is ended as
        // soon as this message returns, so the end runs now.
        if (msg->message == WM_ENDSESSION && msg->wParam)
            emit m_owner.requested(QStringLiteral("Windows session ends"));
        return false;
    }

private:
    SessionEnd &m_owner;
};
#else
class SessionEnd::NativeFilter {};
#endif

SessionEnd::SessionEnd(QObject *parent) : QObject(parent), m_signals(new StopSignals(this))
{
    connect(m_signals, &StopSignals::requested, this, &SessionEnd::requested);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The session manager asks before the session ends; the program has
        // nothing to save, it ends cleanly and lets the session go on.
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &) { emit requested(QStringLiteral("desktop session ends")); });
    }
#if defined(Q_OS_WIN)
    m_nativeFilter = new NativeFilter(*this);
    QCoreApplication::instance()->installNativeEventFilter(m_nativeFilter);
#endif
}

SessionEnd::~SessionEnd()
{
#if defined(Q_OS_WIN)
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(m_nativeFilter);
    delete m_nativeFilter;
#endif
}
