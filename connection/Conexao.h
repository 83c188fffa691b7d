#pragma once

#include "ConnectionSettings.h"
#include "ResultSet.h"

#include <QDateTime>
#include <QRecursiveMutex>

#include <functional>
#include <memory>

class ConsoleClaim;
class SqlEngine;

// The program's database connection. One API over two engines, chosen by
// the server string when the connection opens (see ConnectionSettings).
//
// - A statement on a closed connection fails; nothing connects implicitly.
// - Local failover: when the link breaks during a read, the connection
//   reconnects and repeats the read once. A write that may have taken
//   effect is never repeated: the connection reconnects (so the next
//   statement works) and the write's error reaches the caller.
// - A link that stays broken is tried again by a later statement, at most
//   once every few seconds; statements between fail at once.
// - No transaction is open unless a caller starts one; inside one nothing
//   is repeated, since the server has rolled it back with the link.
// - It belongs to the thread that opened it. A report laid out on a worker
//   thread may read through it from there when the engine allows it
//   (readsFromAnyThread); every call holds the connection for its whole
//   length, so calls from two threads never overlap.
class Conexao {
public:
    using EngineFactory = std::function<std::unique_ptr<SqlEngine>(const ConnectionSettings &)>;

    Conexao();
    virtual ~Conexao();
    Q_DISABLE_COPY_MOVE(Conexao)

    const ConnectionSettings &settings() const { return m_settings; }
    ConnectionSettings &settings() { return m_settings; }
    void setServer(const QString &server) { m_settings.server = server; }
    void setDatabase(const QString &database) { m_settings.database = database; }
    void setUsername(const QString &username) { m_settings.username = username; }
    void setPassword(const QString &password) { m_settings.password = password; }
    QString server() const { return m_settings.server; }
    QString database() const { return m_settings.database; }

    // Connects when closed; does nothing when open. Throws DbError.
    void open();
    void close();
    bool isConnected() const;
    void setConnected(bool connected) { connected ? open() : close(); }

    // A statement that only reads: repeated once after a reconnect.
    [[nodiscard]] ResultSet query(const QString &sql);
    // A statement that writes (its rows, e.g. of an output clause, come
    // back too): never repeated.
    ResultSet execute(const QString &sql);
    // A statement from outside the program (a report's data view) that
    // must only read: refused with DbError of kind NotARead, before it
    // runs, unless the engine finds it one statement that reads
    // (SqlEngine::checkRead); then run inside a transaction that is always
    // rolled back, so that a write the check missed changes nothing.
    // Repeated once after a reconnect, like query(). Not inside a
    // transaction of the caller's.
    [[nodiscard]] ResultSet read(const QString &sql);
    // The check of read() alone; runs nothing.
    void checkRead(const QString &sql);
    // Whether read() may be called from another thread than the one that
    // opened the connection (false while closed).
    bool readsFromAnyThread() const;

    void startTransaction();
    // A commit that fails leaves no transaction open: it is rolled back (or
    // the session renewed) before the error reaches the caller.
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // One console per store database (see ConsoleClaim). claimConsole()
    // asks for the claim when it is not held; once asked for, it is asked
    // for again each time the link is opened anew, since a dropped session
    // loses it. While held on the embedded engine, each call first checks
    // that the claim still stands (ConsoleClaim::stillHeld). Never throws: a refusal or an error leaves it not held,
    // with the holding workstation in `holder` when it can be told. When the claim could not even be asked
    // (no link, the store unreachable), `problem` says why: nobody else is known to hold it then.
    // `settling` is set while the claim was taken on a new lock file of the
    // embedded store and does not count yet (ConsoleClaim::settleMs).
    [[nodiscard]] bool claimConsole(QString *holder = nullptr, QString *problem = nullptr, bool *settling = nullptr);
    bool holdsConsole() const { return m_claimHeld; }

    // How many times the link was re-established (for tests and the log).
    int reconnects() const { return m_reconnects; }

    // Tests replace the engine; nullptr restores the default choice.
    static void setEngineFactory(EngineFactory factory);
    static std::unique_ptr<SqlEngine> createDefaultEngine(const ConnectionSettings &settings);

private:
    SqlEngine &engine();
    void reconnect();
    void abandonTransaction();
    ResultSet run(const QString &sql, bool repeatable);
    void takeClaimAgain();
    ResultSet runOnce(const QString &sql, bool repeatable);

    ConnectionSettings m_settings;
    std::unique_ptr<SqlEngine> m_engine;
    bool m_inTransaction = false;
    bool m_linkLost = false; // broken, and not made again yet
    QString m_linkLostMessage;
    QDateTime m_lastReconnectTry;
    int m_reconnects = 0;
    std::unique_ptr<ConsoleClaim> m_claim;
    bool m_claimWanted = false;
    bool m_claimHeld = false;
    mutable QRecursiveMutex m_use; // held by each call that reaches the engine
};
