#pragma once

#include "connection/Conexao.h"
#include "connection/SqlEngine.h"

#include <QHash>
#include <QStringList>

// An engine for the window suites: it answers the printers' look-up from a
// table the test sets, every other statement with no rows, and refuses to
// open for the servers listed in refusedServers. Statements are recorded.
struct ScriptedDatabase {
    QString printerGuia1; // empty: no row for queue 1
    QString printerGuia2;
    QStringList refusedServers;
    QString refusal = QStringLiteral("Login failed for user 'sa'.");
    QString failOn; // a statement containing this text fails
    QStringList statements;
    QStringList openedServers;
    // A statement that contains a key gets that key's rows.
    QHash<QString, ResultSet> answers;

    void install()
    {
        Conexao::setEngineFactory([this](const ConnectionSettings &) { return std::make_unique<Engine>(*this); });
    }
    static void uninstall() { Conexao::setEngineFactory(nullptr); }

    class Engine : public SqlEngine {
    public:
        explicit Engine(ScriptedDatabase &db) : m_db(db) {}
        void open(const ConnectionSettings &settings) override
        {
            if (m_db.refusedServers.contains(settings.server))
                throw DbError(m_db.refusal, DbError::Kind::Connect);
            m_db.openedServers << settings.server;
            m_open = true;
        }
        void close() override { m_open = false; }
        bool isOpen() const override { return m_open; }
        ResultSet run(const QString &batch) override
        {
            m_db.statements << batch;
            if (!m_db.failOn.isEmpty() && batch.contains(m_db.failOn))
                throw DbError(QStringLiteral("Invalid object name '%1'.").arg(m_db.failOn));
            if (batch.contains(QLatin1String("VX_Bandeli_Impressoras"))) {
                const QString printer = batch.contains(QLatin1String("Guia = 1")) ? m_db.printerGuia1 : m_db.printerGuia2;
                QList<QVariantList> rows;
                if (!printer.isEmpty())
                    rows << QVariantList{printer};
                return ResultSet({QStringLiteral("Impressora")}, rows);
            }
            for (auto it = m_db.answers.cbegin(); it != m_db.answers.cend(); ++it)
                if (batch.contains(it.key()))
                    return it.value();
            return ResultSet();
        }
        void beginTransaction() override {}
        void commit() override {}
        void rollback() override {}

    private:
        ScriptedDatabase &m_db;
        bool m_open = false;
    };
};
