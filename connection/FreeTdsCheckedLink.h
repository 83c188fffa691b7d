#pragma once

#include <QString>

// An encrypted link whose server FreeTDS checks: the certificate's chain
// against the system's store of authorities and its name against the
// server's host name.
//
// FreeTDS takes the authorities' file ("ca file") and the host-name check
// ("check certificate hostname") only from its configuration file, never
// from an ODBC connection string. So the program keeps a configuration
// file of its own, for this process and this user alone, with one section
// per server that must be checked; the connection string names the
// section (SERVERNAME=...) and FREETDSCONF points FreeTDS at the file.
// Connections that name no section (SERVER=...) read FreeTDS's usual files
// as before, since FreeTDS goes on to them when a section is not in the
// file. A FREETDSCONF file set before the program started is copied to the
// head of the program's file, so its settings still apply.
namespace FreeTdsCheckedLink {

// The server as the network list gives it, taken apart.
struct Target {
    QString host;
    int port = 0;     // 0: none given
    QString instance; // empty: none given
};

// Where the system keeps its trusted authorities on Debian (the
// ca-certificates package).
inline const QString systemAuthorityFile = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");

// The authorities the certificate is checked against: the file named by
// SSL_CERT_FILE when set, else the system's store.
QString authorityFile();

// "host", "host,port" or "host\instance". Throws DbError (Kind::Connect)
// for a server name that is no host name, so that nothing in it can add a
// line to the configuration.
Target parseServer(const QString &server);

// The name of the section for `server` checked against `authorities`.
QString sectionName(const QString &server, const QString &authorities);

// The section's text.
QString sectionText(const QString &name, const Target &target, const QString &authorities);

// Makes sure the section for `server` is in the program's configuration
// file and FreeTDS reads that file; returns the section's name. Throws
// DbError (Kind::Connect), in Portuguese, when the store of authorities is
// missing or the file cannot be written: nothing is sent then.
QString prepare(const QString &server);

// Whether `message` is one of prepare()'s or parseServer()'s refusals:
// they say all there is to say, so no advice about the server goes before
// them.
bool isRefusal(const QString &message);

// The program's configuration file (empty until the first prepare()).
QString configurationFile();

} // namespace FreeTdsCheckedLink
