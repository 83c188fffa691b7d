#pragma once

#include "ResultSet.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class FileLock;
struct ConnectionSettings;

// The claim that lets one console, on any workstation, run the queues of
// a store database for one branch (ConnectionSettings::filial): consoles
// of two branches on one server each hold their own. It lives exactly as long as the link it was taken on:
//
// - SQL Server: an application lock owned by the session. The server drops
//   it with the session (program closed or killed, link gone), so whoever
//   reconnects must ask again.
// - Embedded engine: an operating-system lock on a file in the store's
//   folder, dropped by the system when the holding process ends. A person
//   may remove or replace that file while it is held, and a lock on a
//   removed file keeps nobody out. So the holder checks at each ask that
//   the file at the path is still the one it holds (stillHeld), and lets
//   go when it is not; and a claim taken on a file that holds no holder's
//   line (new, or emptied) counts only after settleMs, by which time a
//   holder of a removed file has asked again and been refused.
//
// Asking never waits: a claim held elsewhere is refused at once, with the
// holder's workstation when it can be told.
class ConsoleClaim {
public:
    struct Result {
        bool granted = false;
        QString holder; // the holding workstation, when known and not granted
        bool settling = false; // taken on a fresh lock file, not counted yet
    };
    // Longer than two search ticks of the queues (5000 ms), at each of
    // which a running holder asks again.
    static constexpr qint64 settleMs = 12000;
    using Runner = std::function<ResultSet(const QString &)>;

    ConsoleClaim();
    ~ConsoleClaim();
    Q_DISABLE_COPY_MOVE(ConsoleClaim) // holds the store folder's lock

    // Asks for the claim over an open link; run sends one batch on it.
    // Throws DbError when a statement fails.
    [[nodiscard]] Result take(const ConnectionSettings &settings, const Runner &run);
    // Lets go of what this object holds itself (the folder's lock). The
    // server's lock goes with the session.
    void release();
    // False when the embedded lock is held on a file that is no longer the
    // one at the path; true otherwise (the server's lock cannot be taken
    // away from a live session).
    bool stillHeld() const;

    // The name the claim of a branch is known by on the server and in the
    // store folder: "Bandeli_Console" for branch 1, as before branches
    // existed, "Bandeli_Console_Filial_<n>" for the others.
    static QString resourceName(int filial = 1);
    static QString folderLockPath(const ConnectionSettings &settings);

private:
    std::unique_ptr<FileLock> m_folderLock;
    QDateTime m_settleUntil; // valid while a fresh claim settles
};
