#pragma once

#include "SqlEngineBackend.h"
#include "TdsPeer.h"

#include "connection/ConnectionSettings.h"

#include <functional>
#include <memory>

class SqlEngine;

// A test fixture, not a product: a started TdsPeer and the settings that
// reach it through the ODBC engine.
//
//     WirePeer wire(folderOfSqliteFiles);          // VX_Principal.db, M7_Real.db, ...
//     Conexao conexao;
//     conexao.settings() = wire.settings();
//     conexao.open();
//
// On a folder, every client session opens its own engine on
// "embedded:<folder>" (the program's SQLite engine unless another is
// given), so statements arrive in the server's dialect and run on real
// files. The account's password is made afresh for each peer.
class WirePeer {
public:
    using EngineFactory = std::function<std::unique_ptr<SqlEngine>()>;

    explicit WirePeer(const QString &folder, EngineFactory engine = {}, QHash<QString, TdsType> typeHints = {});
    explicit WirePeer(PeerBackendFactory backend);

    TdsPeer &peer() { return *m_peer; }
    ConnectionSettings settings() const;
    QString user() const { return m_user; }
    QString password() const { return m_password; }

private:
    void start(PeerBackendFactory backend);

    QString m_user = QStringLiteral("sa");
    QString m_password;
    std::unique_ptr<TdsPeer> m_peer;
};
