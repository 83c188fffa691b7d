#pragma once

#include "ResultSet.h"

#include <QString>

#include <functional>
#include <memory>

class FileLock;
struct ConnectionSettings;

// The claim that lets one console, on any workstation, run the queues of
// a store database. It lives exactly as long as the link it was taken on:
//
// - SQL Server: an application lock owned by the session. The server drops
//   it with the session (program closed or killed, link gone), so whoever
//   reconnects must ask again.
// - Embedded engine: an operating-system lock on a file in the store's
//   folder, dropped by the system when the holding process ends.
//
// Asking never waits: a claim held elsewhere is refused at once, with the
// holder's workstation when it can be told.
class ConsoleClaim {
public:
    struct Result {
        bool granted = false;
        QString holder; // the holding workstation, when known and not granted
    };
    using Runner = std::function<ResultSet(const QString &)>;

    ConsoleClaim();
    ~ConsoleClaim();

    // Asks for the claim over an open link; run sends one batch on it.
    // Throws DbError when a statement fails.
    Result take(const ConnectionSettings &settings, const Runner &run);
    // Lets go of what this object holds itself (the folder's lock). The
    // server's lock goes with the session.
    void release();

    // The name the claim is known by on the server and in the store folder.
    static QString resourceName();
    static QString folderLockPath(const ConnectionSettings &settings);

private:
    std::unique_ptr<FileLock> m_folderLock;
};
