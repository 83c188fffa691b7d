#include "StopSignals.h"

#include "Log.h"

#include <QMetaObject>
#include <QPointer>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
StopSignals *instance = nullptr;

#if defined(Q_OS_WIN)
QString eventName(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT: return QStringLiteral("Ctrl+C");
    case CTRL_BREAK_EVENT: return QStringLiteral("Ctrl+Break");
    case CTRL_CLOSE_EVENT: return QStringLiteral("console closed");
    case CTRL_LOGOFF_EVENT: return QStringLiteral("logoff");
    case CTRL_SHUTDOWN_EVENT: return QStringLiteral("shutdown");
    default: return QStringLiteral("console event %1").arg(type);
    }
}

BOOL WINAPI consoleHandler(DWORD type)
{
    // Runs on a thread the system made; the window thread does the work.
    // Returning TRUE keeps the default (an immediate end) away; for close,
    // logoff and shutdown the system still ends the process a few seconds
    // after this returns, which is enough for one print and its mark.
    if (!instance)
        return FALSE;
    QMetaObject::invokeMethod(instance, [reason = eventName(type)] {
        if (instance)
            emit instance->requested(reason);
    }, Qt::QueuedConnection);
    return TRUE;
}
#else
// The terminal's hang-up ends the program like the others (its default
// would end it at once, without releasing the claim).
constexpr int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

QString signalName(int number)
{
    switch (number) {
    case SIGINT: return QStringLiteral("SIGINT");
    case SIGHUP: return QStringLiteral("SIGHUP");
    default: return QStringLiteral("SIGTERM");
    }
}

int pipeEnds[2] = {-1, -1};
QSocketNotifier *notifier = nullptr;

void onSignal(int number)
{
    // Async-signal-safe: one byte, the signal's number; errno left as found.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(int number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(number, &action, nullptr);
}
#endif
}

StopSignals::StopSignals(QObject *parent) : QObject(parent)
{
    if (instance)
        return;
    instance = this;
#if defined(Q_OS_WIN)
    m_installed = SetConsoleCtrlHandler(consoleHandler, TRUE) != 0;
#else
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pipeEnds) != 0) {
        logLine(QStringLiteral("stop signals: no pipe (%1); the system's default ending applies").arg(errno));
        return;
    }
    for (int end : pipeEnds) {
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
        ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
    }
    notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &StopSignals::readPipe);
    for (int number : stopSignals)
        setHandler(number, onSignal);
    m_installed = true;
#endif
}

StopSignals::~StopSignals()
{
    if (instance != this)
        return;
#if defined(Q_OS_WIN)
    SetConsoleCtrlHandler(consoleHandler, FALSE);
#else
    if (m_installed) {
        for (int number : stopSignals)
            setHandler(number, SIG_DFL);
        delete notifier;
        notifier = nullptr;
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        pipeEnds[0] = pipeEnds[1] = -1;
    }
#endif
    instance = nullptr;
}

void StopSignals::readPipe()
{
#if !defined(Q_OS_WIN)
    char bytes[16];
    ssize_t count;
    while ((count = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            emit requested(signalName(bytes[i]));
    }
#endif
}
