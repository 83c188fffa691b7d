#pragma once

#include "SqlEngine.h"

#include <QString>

class QSqlDatabase;
class QSqlError;
class QSqlQuery;

// SQL Server through Qt's ODBC driver (unixODBC and FreeTDS on Linux, the
// system's SQL Server driver on Windows).
//
// Each instance owns one Qt connection under a name of its own. Every batch
// runs forward-only and is read to its end, so the driver never cancels
// statements that have not run yet, and an error of a later statement is
// not lost. Errors carry the server's words; a broken link is reported as
// ConnectionLost, after which the engine counts as closed.
class OdbcEngine : public SqlEngine {
public:
    OdbcEngine();
    ~OdbcEngine() override;
    // Its destructor removes the named Qt connection: one owner only.
    Q_DISABLE_COPY_MOVE(OdbcEngine)

    void open(const ConnectionSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    ResultSet run(const QString &batch) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;

private:
    QSqlDatabase database() const;
    DbError statementError(const QSqlError &error, const QSqlQuery *query);
    void drainAfterError(QSqlQuery &query, QString &message);
    void learnDriverVersion(const QString &driver);

    QString m_connectionName;
    bool m_linkLost = false;
    int m_timeLimitSeconds = ConnectionSettings::defaultStatementTimeoutSeconds;
};
