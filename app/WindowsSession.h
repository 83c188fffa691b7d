#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>

// How the program meets a Windows session; nothing happens elsewhere.
//
// - For its whole run the program holds a named mutex, by which the
//   installer and the uninstaller see that it runs and ask to close it.
// - When Windows asks whether the session may end (log off, shut down)
//   while a print is under way, the answer waits: the end is held, with a
//   reason Windows shows, until the print has been marked.
// - When the session does end, the program ends the way closing it does
//   (ApplicationEnd); Windows may stop the process as soon as that message
//   has been answered, and nothing of a print is then left half done, since
//   no print is under way by then.
namespace WindowsSession {

// The mutex's name; packaging/windows/bandeli.nsi names it too.
inline constexpr char16_t runningMutexName[] = u"Global\\BandeliEmExecucao";

// Call once, after the application object exists.
void install();

// The filter install() puts on the application, for tests to hand messages
// to. Messages other than WM_QUERYENDSESSION pass on to Qt.
class SessionEndFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    // The print that held the end is marked: Windows may end the session.
    void release();
    bool holding() const { return !m_held.isEmpty(); }

private:
    QList<void *> m_held; // the windows whose answer holds the end
};

} // namespace WindowsSession
