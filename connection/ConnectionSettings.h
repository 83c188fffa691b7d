#pragma once

#include <QString>

// What a connection is opened with. The server string selects the engine:
// "embedded:<folder>" opens the SQLite files of that folder, anything else
// is a SQL Server name as the network list gives it ("host,port",
// "host\instance").
struct ConnectionSettings {
    QString providerName = QStringLiteral("SQL Server");
    QString server;
    QString database = QStringLiteral("VX_Principal");
    QString username;
    QString password; // never logged, never put into an error text
    bool loginPrompt = false;
    bool allowImplicitConnect = false;
    bool localFailover = true;

    static inline const QString embeddedPrefix = QStringLiteral("embedded:");
    bool isEmbedded() const { return server.startsWith(embeddedPrefix); }
    QString embeddedFolder() const { return server.mid(embeddedPrefix.size()); }
};
