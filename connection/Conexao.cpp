#include "Conexao.h"

#include "ConsoleClaim.h"
#include "OdbcEngine.h"
#include "SqlEngine.h"
#include "SqliteEngine.h"
#include "util/Clock.h"
#include "util/EndRequest.h"
#include "util/ErrorNotices.h"
#include "util/Log.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

namespace {
// A lost link is tried again by a statement at most this often.
constexpr qint64 reconnectEveryMs = 5000;

// The notices are the window's; a read from a worker thread leaves them to
// the next statement of the application's thread.
bool onApplicationThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

Conexao::EngineFactory &engineFactory()
{
    static Conexao::EngineFactory factory;
    return factory;
}
}

Conexao::Conexao() = default;
Conexao::~Conexao() = default;

void Conexao::setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

std::unique_ptr<SqlEngine> Conexao::createDefaultEngine(const ConnectionSettings &settings)
{
    if (settings.isEmbedded())
        return std::make_unique<SqliteEngine>();
    return std::make_unique<OdbcEngine>();
}

void Conexao::open()
{
    const QMutexLocker lock(&m_use);
    if (isConnected())
        return;
    m_engine = engineFactory() ? engineFactory()(m_settings) : createDefaultEngine(m_settings);
    try {
        m_engine->open(m_settings);
    } catch (...) {
        m_engine.reset();
        throw;
    }
    m_inTransaction = false;
    m_linkLost = false;
    takeClaimAgain();
}

void Conexao::close()
{
    const QMutexLocker lock(&m_use);
    if (m_claim)
        m_claim->release();
    m_claimHeld = false;
    if (m_engine)
        m_engine->close();
    m_engine.reset();
    m_inTransaction = false;
    m_linkLost = false;
}

bool Conexao::isConnected() const
{
    const QMutexLocker lock(&m_use);
    return m_engine && m_engine->isOpen();
}

bool Conexao::readsFromAnyThread() const
{
    const QMutexLocker lock(&m_use);
    return m_engine && m_engine->usableFromAnyThread();
}

SqlEngine &Conexao::engine()
{
    // A link that broke and could not be made again at once is tried again
    // by each later statement, so the program goes on by itself once the
    // server is back. A connection that was never opened, or was closed,
    // stays closed.
    if (m_linkLost && m_engine && !m_engine->isOpen()) {
        // Not more often than this: with the server unreachable, each try
        // may wait for the login timeout.
        const QDateTime now = Clock::current().now();
        if (m_lastReconnectTry.isValid() && m_lastReconnectTry <= now
            && m_lastReconnectTry.msecsTo(now) < reconnectEveryMs)
            throw DbError(m_linkLostMessage, DbError::Kind::ConnectionLost);
        reconnect();
    }
    if (!isConnected())
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    return *m_engine;
}

void Conexao::reconnect()
{
    m_claimHeld = false; // the session that held it is gone
    if (m_engine)
        m_engine->close();
    m_lastReconnectTry = Clock::current().now();
    try {
        m_engine->open(m_settings);
    } catch (const DbError &error) {
        // The server is still away: the error tells the caller the link is
        // lost, in the server's (or driver's) own words.
        m_linkLost = true;
        m_linkLostMessage = error.message();
        throw DbError(error.message(), DbError::Kind::ConnectionLost, error.nativeCode());
    }
    m_linkLost = false;
    ++m_reconnects;
    logLine(QStringLiteral("connection re-established"));
    takeClaimAgain();
}

bool Conexao::claimConsole(QString *holder, QString *problem, bool *settling)
{
    if (settling)
        *settling = false;
    const QMutexLocker lock(&m_use);
    m_claimWanted = true;
    if (m_claimHeld) {
        if (!m_claim || m_claim->stillHeld())
            return true;
        // Someone removed or replaced the store's lock file: another console
        // may hold the new one. Stop until the claim is taken again.
        logLine(QStringLiteral("console claim lost: its lock file was removed or replaced"));
        m_claim->release();
        m_claimHeld = false;
    }
    if (!isConnected()) {
        if (problem)
            *problem = QStringLiteral("sem conexão com o banco de dados");
        return false;
    }
    if (!m_claim)
        m_claim = std::make_unique<ConsoleClaim>();
    try {
        const ConsoleClaim::Result result
            = m_claim->take(m_settings, [this](const QString &sql) { return m_engine->run(sql); });
        m_claimHeld = result.granted;
        if (holder)
            *holder = result.holder;
        if (settling)
            *settling = result.settling;
    } catch (const DbError &error) {
        m_claimHeld = false;
        logLine(QStringLiteral("console claim not taken: %1").arg(error.message()));
        if (problem)
            *problem = error.message();
        if (error.connectionLost()) {
            // As for any statement: the next one makes the link again.
            m_linkLost = true;
            m_linkLostMessage = error.message();
        }
    }
    return m_claimHeld;
}

void Conexao::takeClaimAgain()
{
    // The old session's claim went with it; until it is taken again this
    // console must not run the queues.
    m_claimHeld = false;
    if (!m_claimWanted)
        return;
    if (claimConsole())
        logLine(QStringLiteral("console claim taken again"));
    else
        logLine(QStringLiteral("console claim lost with the link"));
}

ResultSet Conexao::run(const QString &sql, bool repeatable)
{
    const QMutexLocker lock(&m_use);
    try {
        ResultSet result = runOnce(sql, repeatable);
        ErrorNotices::connectionBack();
        return result;
    } catch (const DbError &error) {
        if (error.connectionLost())
            ErrorNotices::connectionLost(error.message());
        throw;
    }
}

ResultSet Conexao::runOnce(const QString &sql, bool repeatable)
{
    SqlEngine &e = engine();
    try {
        return e.run(sql);
    } catch (const DbError &error) {
        if (!error.connectionLost() || !m_settings.localFailover)
            throw;
        const bool hadTransaction = m_inTransaction;
        m_inTransaction = false;
        logLine(QStringLiteral("connection lost: %1").arg(error.message()));
        reconnect();
        if (!repeatable || hadTransaction)
            throw;
        return m_engine->run(sql);
    }
}

ResultSet Conexao::query(const QString &sql) { return run(sql, true); }
ResultSet Conexao::execute(const QString &sql) { return run(sql, false); }

void Conexao::checkRead(const QString &sql)
{
    const QMutexLocker lock(&m_use);
    engine().checkRead(sql);
}

ResultSet Conexao::read(const QString &sql)
{
    const QMutexLocker lock(&m_use);
    if (m_inTransaction)
        throw DbError(QStringLiteral("uma consulta de relatório não pode rodar dentro de outra transação"));
    const auto once = [&] {
        SqlEngine &e = engine();
        e.checkRead(sql);
        e.beginTransaction();
        m_inTransaction = true;
        ResultSet rows;
        // A data view is given up, not awaited, once the program ends.
        e.setGiveUpCheck(&EndRequest::raised);
        const auto keepGoing = qScopeGuard([&e] { e.setGiveUpCheck({}); });
        try {
            rows = e.run(sql);
        } catch (const DbError &error) {
            m_inTransaction = false;
            if (!error.connectionLost()) {
                try {
                    e.rollback();
                } catch (const DbError &) {
                    abandonTransaction();
                }
            }
            throw;
        }
        m_inTransaction = false;
        try {
            e.rollback();
        } catch (const DbError &) {
            // The rows were read; a session that cannot say where it stands
            // is renewed, and the server rolls back what it left open.
            abandonTransaction();
        }
        return rows;
    };
    try {
        ResultSet rows;
        try {
            rows = once();
        } catch (const DbError &error) {
            if (!error.connectionLost() || !m_settings.localFailover)
                throw;
            logLine(QStringLiteral("connection lost: %1").arg(error.message()));
            reconnect();
            rows = once();
        }
        if (onApplicationThread())
            ErrorNotices::connectionBack();
        return rows;
    } catch (const DbError &error) {
        if (error.connectionLost() && onApplicationThread())
            ErrorNotices::connectionLost(error.message());
        throw;
    }
}

void Conexao::startTransaction()
{
    const QMutexLocker lock(&m_use);
    engine().beginTransaction();
    m_inTransaction = true;
}

void Conexao::commit()
{
    const QMutexLocker lock(&m_use);
    SqlEngine &e = engine();
    try {
        e.commit();
    } catch (const DbError &) {
        // The engine may still be inside the transaction (a locked store, a
        // lost link): it is ended here, or every later write of the run
        // would join a transaction that never commits.
        m_inTransaction = false;
        abandonTransaction();
        throw;
    }
    m_inTransaction = false;
}

void Conexao::abandonTransaction()
{
    try {
        if (m_engine && m_engine->isOpen()) {
            m_engine->rollback();
            return;
        }
    } catch (const DbError &error) {
        logLine(QStringLiteral("rollback after a failed commit failed: %1").arg(error.message()));
    }
    // A session that cannot say where it stands is renewed; the server
    // rolls back what the old one left open.
    if (!m_engine)
        return;
    try {
        reconnect();
    } catch (const DbError &) {
        // Still away: the next statement tries again.
    }
}

void Conexao::rollback()
{
    const QMutexLocker lock(&m_use);
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (isConnected())
        m_engine->rollback();
}
