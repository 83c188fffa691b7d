#pragma once

#include "util/AppError.h"

// An error of the database or of the access layer. The message is the
// server's own text (never a password or a connection string).
class DbError : public AppError {
public:
    enum class Kind {
        Statement,      // the server refused or failed a statement
        ConnectionLost, // the link to the server broke; a reconnect may help
        NotConnected,   // a statement on a closed connection
        Connect,        // opening the connection failed
        NotARead,       // a statement that had to only read was refused before it ran
        TimedOut,       // cut off after ConnectionSettings::statementTimeoutSeconds
        Cancelled,      // given up because the program is ending
        Busy,           // the database is locked by another session or program
    };

    explicit DbError(QString message, Kind kind = Kind::Statement, int nativeCode = 0)
        : AppError(std::move(message)), m_kind(kind), m_nativeCode(nativeCode) {}

    Kind kind() const noexcept { return m_kind; }
    int nativeCode() const noexcept { return m_nativeCode; }
    bool connectionLost() const noexcept override { return m_kind == Kind::ConnectionLost; }
    bool databaseUnavailable() const noexcept override { return m_kind == Kind::Busy || m_kind == Kind::TimedOut; }

private:
    Kind m_kind;
    int m_nativeCode;
};
