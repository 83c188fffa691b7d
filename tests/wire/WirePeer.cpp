/*
 * Builds and starts a TdsPeer for a test fixture, from a given backend factory or, for a folder,
 * from one that opens an SqlEngineBackend on the embedded prefix plus that folder. settings() then
 * points a client at the running peer with its account.
 */
#include "WirePeer.h"

#include "connection/SqliteEngine.h"

#include <QUuid>

WirePeer::WirePeer(const QString &folder, EngineFactory engine, QHash<QString, TdsType> typeHints)
{
    if (!engine)
        engine = [] { return std::unique_ptr<SqlEngine>(std::make_unique<SqliteEngine>()); };
    // The lambda captures copies, so the factory keeps its folder, engine and hints after this
    // constructor returns.
    start([folder, engine, typeHints]() -> std::unique_ptr<PeerBackend> {
        ConnectionSettings embedded;
        embedded.server = ConnectionSettings::embeddedPrefix + folder;
        return std::make_unique<SqlEngineBackend>(engine(), embedded, typeHints);
    });
}

WirePeer::WirePeer(PeerBackendFactory backend) { start(std::move(backend)); }

void WirePeer::start(PeerBackendFactory backend)
{
    m_password = QStringLiteral("Wp-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12);
    m_peer = std::make_unique<TdsPeer>(std::move(backend), m_user, m_password);
    m_peer->start();
}

ConnectionSettings WirePeer::settings() const
{
    ConnectionSettings s;
    s.server = m_peer->server();
    s.username = m_user;
    s.password = m_password;
    return s;
}
