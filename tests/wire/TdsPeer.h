#pragma once

#include "PeerBackend.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

class TdsSession;

// A test peer, not a product. A loopback server (127.0.0.1 only, a port
// the system picks) that speaks enough TDS 7.4 for the FreeTDS ODBC
// driver: pre-login (without encryption, or offering TLS as SQL Server
// does), login with one account, SQL batches answered by a PeerBackend,
// transaction requests, attention. Each client gets a thread and a
// backend of its own.
//
// Every request is written to the peer's log, so a test can check what
// reached the "server" and how often: "login <user>", "login refused",
// "login failed <user>", "batch <text>", "rpc", "attention",
// "dropped <text>", "begin", "commit", "rollback", "lock timeout <table>",
// and for encryption "tls whole link", "tls login only", "tls failed",
// "tls cut".
class TdsPeer {
public:
    TdsPeer(PeerBackendFactory backend, QString user, QString password);
    ~TdsPeer();
    TdsPeer(const TdsPeer &) = delete;
    TdsPeer &operator=(const TdsPeer &) = delete;

    // Listens, on `port` or on one the system picks (0); throws
    // std::runtime_error when no socket can be had. A fixed port lets a test
    // start the "server" after a client has been pointed at it.
    void start(quint16 port = 0);
    // Closes every session and the listener, and waits for their threads.
    void stop();
    quint16 port() const { return m_port; }
    // The server as the network list would give it: "127.0.0.1,<port>".
    QString server() const;

    // Faults. The next batch holding `containing` ends the link half-way
    // through its answer; with runFirst the batch has taken effect before.
    void dropDuringBatch(const QString &containing, bool runFirst);
    // The next `count` logins are answered with the login failure.
    void refuseLogins(int count);

    // Encryption, for the sessions that start after the call. Without a
    // certificate the peer answers pre-login "encryption not supported".
    // With one it offers TLS as SQL Server does for TDS 7.x: the handshake
    // carried inside PRELOGIN packets, then the whole link encrypted when
    // the client asks for encryption, or the login alone when the client
    // only accepts it. cutHandshake closes the link after the client's
    // first handshake bytes. (Without OpenSSL at build time the peer never
    // offers encryption.)
    struct Encryption {
        QByteArray certificate; // PEM
        QByteArray key;         // PEM
        bool cutHandshake = false;
    };
    void offerEncryption(Encryption encryption);
    Encryption encryption() const;
    // Every byte the clients sent, as it crossed the wire.
    QByteArray wire() const;
    void captureWire(const char *data, qint64 size);

    QStringList log() const;
    void clearLog();
    int logCount(const QString &prefix) const;
    // Batches whose text holds `text`.
    int batchesContaining(const QString &text) const;

    // For the sessions.
    struct Drop {
        bool armed = false;
        bool runFirst = false;
    };
    void record(const QString &line);
    bool takeRefusal();
    Drop takeDrop(const QString &batch);
    bool accepts(const QString &user, const QString &password) const;
    std::unique_ptr<PeerBackend> createBackend() const { return m_backend(); }

    // Application locks owned by a session, as the server keeps them:
    // exclusive, refused at once (-1) while another session holds the
    // resource, granted (0) otherwise, and gone with the session.
    int getAppLock(const QString &resource, const void *session, const QString &host);
    void releaseAppLock(const QString &resource, const void *session);
    void releaseAppLocks(const void *session);
    // The workstation of the session holding a resource; empty when free.
    QString appLockHost(const QString &resource) const;

    // A table another session holds a lock on (an open transaction of the
    // ERP). A batch naming it waits as on the server: until the lock goes,
    // or at most the session's SET LOCK_TIMEOUT (milliseconds; -1, the
    // server's default, for ever), and then fails with error 1222.
    void holdTable(const QString &table);
    void releaseTable(const QString &table);
    // For the sessions: waits while `batch` names a held table. The held
    // table still in the way after `timeoutMs`, or empty once free (or the
    // peer stops).
    QString waitForTables(const QString &batch, int timeoutMs);

private:
    void acceptLoop();

    PeerBackendFactory m_backend;
    QString m_user;
    QString m_password;
    qintptr m_listener = -1; // a PeerSocket::Handle
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    QStringList m_log;
    Encryption m_encryption;
    QByteArray m_wire;
    int m_refusals = 0;
    QString m_dropText;
    bool m_dropArmed = false;
    bool m_dropRunFirst = false;
    struct AppLock {
        const void *session = nullptr;
        QString host;
    };
    QHash<QString, AppLock> m_appLocks;
    QStringList m_heldTables;
    std::condition_variable m_tablesChanged;
    std::list<std::shared_ptr<TdsSession>> m_sessions;
    std::list<std::thread> m_sessionThreads;
};
