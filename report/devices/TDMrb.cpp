#include "TDMrb.h"

#include "connection/Conexao.h"

namespace {
// Opening a table means reading its columns without its rows.
QString openTableStatement(const QString &table) { return QStringLiteral("Select * From %1 Where 1 = 0").arg(table); }
}

TDMrb::TDMrb(Conexao &connection, QObject *parent)
    : QObject(parent), m_printRoutine(connection, m_report, m_devices)
{
}

void TDMrb::Base_Relatorio(Conexao &connection)
{
    m_repository = &connection;
    for (const QString &table : RepositoryTables)
        static_cast<void>(connection.query(openTableStatement(table))); // that it opens, not its rows
}
