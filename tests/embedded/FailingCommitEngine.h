#pragma once

#include "connection/SqlEngine.h"

#include <memory>

// An engine whose commits fail on demand and leave the transaction open,
// as a commit of a locked store does; everything else goes to the engine
// it wraps.
class FailingCommitEngine : public SqlEngine {
public:
    FailingCommitEngine(std::unique_ptr<SqlEngine> inner, int &failures)
        : m_inner(std::move(inner)), m_failures(failures) {}

    void open(const ConnectionSettings &settings) override { m_inner->open(settings); }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    ResultSet run(const QString &batch) override { return m_inner->run(batch); }
    void beginTransaction() override { m_inner->beginTransaction(); }
    void commit() override
    {
        if (m_failures > 0) {
            --m_failures;
            throw DbError(QStringLiteral("database is locked"), DbError::Kind::Statement, 5);
        }
        m_inner->commit();
    }
    void rollback() override { m_inner->rollback(); }

private:
    std::unique_ptr<SqlEngine> m_inner;
    int &m_failures;
};
