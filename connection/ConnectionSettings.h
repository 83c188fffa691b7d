#pragma once

#include <QString>

// What the link to SQL Server must be. Optional: as the driver does by
// default (FreeTDS encrypts when the server offers it; Microsoft's driver
// encrypts without checking the certificate). Required: encrypted, with
// the server's certificate checked, or no connection at all.
// RequiredTrustingServer: encrypted or no connection, accepting a
// certificate the server made for itself. The embedded engine has no
// link and ignores it.
enum class LinkEncryption { Optional, Required, RequiredTrustingServer };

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
    LinkEncryption encryption = LinkEncryption::Optional;
    // The store branch this console prints for. Not part of the link: it
    // names the console's claim (one console per store database and
    // branch).
    int filial = 1;
    // How long one statement (a queue's, or a report's data view) may run
    // before it is cut off with DbError of kind TimedOut: ODBC's query
    // timeout on SQL Server, an interrupt on the embedded engine. A view
    // that waits on a lock must not hold a queue for as long as it waits.
    static constexpr int defaultStatementTimeoutSeconds = 30;
    int statementTimeoutSeconds = defaultStatementTimeoutSeconds;

    static inline const QString embeddedPrefix = QStringLiteral("embedded:");
    bool isEmbedded() const { return server.startsWith(embeddedPrefix); }
    QString embeddedFolder() const { return server.mid(embeddedPrefix.size()); }
};
