#pragma once

#include <QObject>
#include <QString>

#include <memory>

class Conexao;
class QLockFile;

// Keeps one console running the queues of a store:
//
// - one copy per workstation, network and branch, named after the chosen
//   server, database and branch (a branch above 1) and held until the program ends. On Windows a named mutex
//   in the session-independent namespace: the system lets go of it when
//   the process ends in any way, so it can never be left stale, and it
//   leaves no file behind. Elsewhere a lock file in the user's runtime
//   folder (a copy that crashed leaves a file that the next start finds
//   stale by its process id and takes over);
// - one console per store database and branch across workstations: the
//   connection's claim (Conexao::claimConsole). The console that does not hold it keeps
//   its lists up to date and asks again at each search tick, so it takes
//   over within a tick of the holder ending.
class SingleConsole : public QObject {
    Q_OBJECT
public:
    explicit SingleConsole(Conexao &conexao, QObject *parent = nullptr);
    ~SingleConsole() override;

    // Takes this workstation's lock for the connection's network. False
    // when another copy here holds it. folder (lock files only, not on
    // Windows) defaults to the user's runtime folder (the configuration
    // folder when there is none).
    [[nodiscard]] bool lockWorkstation(const QString &folder = QString());
    // The lock file's path; on Windows the mutex's name.
    QString workstationLockPath(const QString &folder = QString()) const;

    // Whether this console may run its queues now: the claim is held, or
    // has just been taken. Asks the database only when it is not held.
    [[nodiscard]] bool mayRun();
    bool held() const { return m_held; }
    // The workstation that holds the claim while this one does not; empty
    // when it cannot be told.
    QString holder() const { return m_holder; }
    // Why the claim could not be asked (the store or server unreachable);
    // empty when it was asked. No one is known to hold the queues then.
    QString problem() const { return m_problem; }
    // The claim was taken on the store's new lock file and counts in a few
    // seconds: nobody else holds the queues.
    bool settling() const { return m_settling; }

signals:
    // The claim was taken, lost, or is now held by another workstation.
    void changed();

private:
    Conexao &m_conexao;
#if defined(Q_OS_WIN)
    void *m_workstationMutex = nullptr;
#else
    std::unique_ptr<QLockFile> m_workstationLock;
#endif
    bool m_asked = false;
    bool m_held = false;
    bool m_settling = false;
    QString m_holder;
    QString m_problem;
};
