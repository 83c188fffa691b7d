#pragma once

#include "SqlEngine.h"

#include <QString>

// SQL Server through Qt's ODBC driver (unixODBC and FreeTDS on Linux, the
// system's SQL Server driver on Windows).
class OdbcEngine : public SqlEngine {
public:
    OdbcEngine();
    ~OdbcEngine() override;

    void open(const ConnectionSettings &settings) override;
    void close() override;
    bool isOpen() const override;
    ResultSet run(const QString &batch) override;
    void beginTransaction() override;
    void commit() override;
    void rollback() override;

private:
    QString m_connectionName;
};
