#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's general error: it carries the text the user is shown,
// which for database errors is the server's own message. Handlers that
// catch a more specific error and raise "a plain error with the same
// message" throw one of these.
class AppError : public std::exception {
public:
    explicit AppError(QString message)
        : m_message(std::move(message)), m_what(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    // True when the link to the database server is gone: the user is told
    // once by a lasting notice rather than a box per error.
    virtual bool connectionLost() const noexcept { return false; }
    // True when the database is there but cannot serve now (locked by
    // another program, a statement cut off by its time limit): the user is
    // told once per outage by a lasting notice, not by a box per tick.
    virtual bool databaseUnavailable() const noexcept { return false; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// The text of every attempt to use a connection that is not open.
inline const QString NotConnectedMessage = QStringLiteral("A conexão com o banco de dados não está ativa.");

// A cancellation the user has already been told about (or need not be):
// the error handler of the windows lets it pass without a box.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};
