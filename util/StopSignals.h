#pragma once

#include <QObject>
#include <QString>

// The operating system's requests to end the program, turned into a Qt
// signal on the user-interface thread:
//
// - POSIX: SIGTERM (shutdown, session end, a service manager), SIGINT
//   (Ctrl+C in a terminal) and SIGHUP (the terminal closed). The handler only writes one byte into a pipe
//   (a self-pipe: the one async-signal-safe way to reach the event loop); a
//   QSocketNotifier on the other end emits requested().
// - Windows: a console control handler (Ctrl+C, Ctrl+Break, close of the
//   console, logoff, shutdown); it runs on a thread of its own and posts
//   the request to the user-interface thread. The session end of a window
//   program reaches Qt as commitDataRequest/aboutToQuit, which the window
//   side connects itself.
//
// One instance per process; it restores the default handling when destroyed.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

    // False when the handlers could not be installed (no pipe); the
    // program then ends as the system's default does.
    bool installed() const { return m_installed; }

signals:
    // reason: "SIGTERM", "SIGINT", "SIGHUP", or the Windows event's name.
    void requested(const QString &reason);

private:
    void readPipe();
    bool m_installed = false;
};
