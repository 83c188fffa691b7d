#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// How a second copy of the program on this workstation asks the running
// one to come forward before it ends: through a small file beside the
// workstation's lock. The running copy watches the file; the second copy
// writes a line into it.
//
// A file, because it is the one means both platforms have in Qt Core alone:
// the Windows build has neither QtNetwork (QLocalServer) nor D-Bus, and a
// file watch (inotify here, change notifications there) needs neither.
// The file holds no secret and nothing is read back from it but its change.
class WindowCall : public QObject {
    Q_OBJECT
public:
    explicit WindowCall(QObject *parent = nullptr);

    // The file that goes with a workstation lock: beside a lock file; for a
    // lock that is no file (a Windows mutex name), in the temporary folder.
    static QString pathFor(const QString &lockPath);

    // The running copy: creates the file when missing and watches it.
    // False (with a log line) when it cannot be watched; the program runs
    // on, a second copy then only says that this one runs.
    bool listen(const QString &path);
    // The second copy: asks the copy watching path to come forward. False
    // when the file could not be written.
    static bool call(const QString &path);

signals:
    // Another copy asked for the window.
    void called();

private:
    void onChanged();

    QFileSystemWatcher m_watcher;
    QString m_path;
};
