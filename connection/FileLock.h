#pragma once

#include <QString>
#include <QtGlobal>

// An exclusive lock on one file, held by the operating system for as long
// as this object keeps it: a process that ends in any way (closed, killed,
// crashed) lets go of it at once, so a lock never has to be judged stale.
// Other processes, on this workstation or on another one sharing the
// folder, are refused while it is held; a second FileLock on the same file
// in this process is refused too.
//
// The holder writes a line about itself into the file; whoever is refused
// reads it back to say who holds the lock. The file itself is left in place
// after release (removing it while another process opens it would let two
// processes hold two different files).
class FileLock {
public:
    explicit FileLock(QString path);
    ~FileLock();
    Q_DISABLE_COPY_MOVE(FileLock)

    // Takes the lock without waiting and writes `about` into the file.
    // False when another holder has it, or the file cannot be opened
    // (then error() says why).
    [[nodiscard]] bool tryLock(const QString &about);
    void unlock();
    bool isLocked() const;
    // Whether the last tryLock that took the lock found no holder's line in
    // the file (the file was not there, or empty): nobody has held this
    // file before, or someone removed or emptied the one that was held.
    bool tookFreshFile() const { return m_tookFresh; }
    // Whether the file at the path is still the one this object holds.
    // False when the lock is not held, or the file was removed or replaced
    // (a lock on a removed file keeps nobody else out: a new file at the
    // path can be locked by anyone).
    bool isStillAtPath() const;

    // What the current holder wrote (empty when unreadable or nothing).
    QString holderText() const;
    QString error() const { return m_error; }
    QString path() const { return m_path; }

private:
    QString m_path;
    QString m_error;
    bool m_tookFresh = false;
#if defined(_WIN32)
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};
