#include "Conexao.h"

#include "OdbcEngine.h"
#include "SqlEngine.h"
#include "SqliteEngine.h"
#include "util/Log.h"

namespace {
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
}

void Conexao::close()
{
    if (m_engine)
        m_engine->close();
    m_engine.reset();
    m_inTransaction = false;
}

bool Conexao::isConnected() const { return m_engine && m_engine->isOpen(); }

SqlEngine &Conexao::engine()
{
    if (!isConnected())
        throw DbError(NotConnectedMessage, DbError::Kind::NotConnected);
    return *m_engine;
}

void Conexao::reconnect()
{
    if (m_engine)
        m_engine->close();
    m_engine->open(m_settings); // throws when the server is still away
    ++m_reconnects;
    logLine(QStringLiteral("connection re-established"));
}

ResultSet Conexao::run(const QString &sql, bool repeatable)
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

void Conexao::startTransaction()
{
    engine().beginTransaction();
    m_inTransaction = true;
}

void Conexao::commit()
{
    m_inTransaction = false;
    engine().commit();
}

void Conexao::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (isConnected())
        m_engine->rollback();
}
