/*
 * Creates the report repository and the program's two queue tables on the open connection, using
 * TSchemaBuilder for lookups and Conexao for the statements. CriarTabelaReportBuild reads the
 * rb_field stamp first, then completes the repository, and writes the stamp only after that. If
 * completeRepository throws, the stamp stays as it was. The two queue tables come next, each in
 * its own try, so a refusal on one does not stop the other; only a lost connection ends the call.
 */
#include "TGerenciadorTabela.h"

#include "CriarTabelasRB.h"
#include "connection/Conexao.h"
#include "queue/ConsoleRoster.h"
#include "queue/PrintJobs.h"
#include "util/AppError.h"
#include "util/Log.h"

namespace {
// One row per stamped table name, with its Data_Hora; its two columns are added on each start when
// missing.
const QString bookkeepingTable = QStringLiteral("VX_Atualizacoes_Tabelas");
// Only this table's stamp is read and written, and it stands for the whole repository.
const QString stampedTable = QStringLiteral("rb_field");
// Same day and month, so the regional order of the two does not matter.
const QString versionStampText = QStringLiteral("05/05/2022 12:07:00");
}

TGerenciadorTabela::TGerenciadorTabela(Conexao *Conexao) : FConexao(Conexao), FSchemaBuilder(Conexao) {}

QDateTime TGerenciadorTabela::versionStamp()
{
    return QDateTime::fromString(versionStampText, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

void TGerenciadorTabela::CriarTabelaReportBuild()
{
    FSchemaBuilder.CreateTable(bookkeepingTable);
    FSchemaBuilder.CreateField(bookkeepingTable, QStringLiteral("Tabela"), QStringLiteral("Varchar(50)"));
    FSchemaBuilder.CreateField(bookkeepingTable, QStringLiteral("Data_Hora"), QStringLiteral("DateTime"));

    // Read before completeRepository changes anything. It gives Missing (2) when rb_field or its
    // stamp row is absent, Outdated (1) when the stamp is earlier than versionStamp, and UpToDate
    // (0) otherwise. For example, a stamp from 2021 gives 1.
    const int Codigo_Atualizacao = FSchemaBuilder.TableSatusCode(stampedTable, versionStamp());
    // The repository is checked whatever the stamp says: a stamp left by a
    // start whose creation failed half-way must not hide missing tables.
    completeRepository();
    // Code 1 updates the row and code 2 inserts it, both with the server's current time, so the
    // next start reads UpToDate.
    if (Codigo_Atualizacao > TSchemaBuilder::UpToDate)
        FSchemaBuilder.UpdateTable(Codigo_Atualizacao, stampedTable);

    // Print jobs first, then consoles; each name is kept for the log line.
    const std::pair<QString, void (TGerenciadorTabela::*)()> ownTables[] = {
        {PrintJobs::tableName, &TGerenciadorTabela::CriarTabelaTrabalhos},
        {ConsoleRoster::tableName, &TGerenciadorTabela::CriarTabelaConsoles},
    };
    for (const auto &[name, create] : ownTables) {
        try {
            (this->*create)();
        } catch (const AppError &error) {
            // A lost connection would make every later statement fail too, so it goes up; any
            // other AppError is logged and the next table is tried.
            if (error.connectionLost())
                throw;
            logLine(QStringLiteral("schema: the table %1 could not be created or completed: %2")
                        .arg(name, error.message()));
        }
    }
}

void TGerenciadorTabela::CriarTabelaConsoles()
{
    FSchemaBuilder.CreateTable(ConsoleRoster::tableName);
    for (const ConsoleRoster::Column &column : ConsoleRoster::columns())
        FSchemaBuilder.CreateField(ConsoleRoster::tableName, column.name, column.type);
}

void TGerenciadorTabela::CriarTabelaTrabalhos()
{
    FSchemaBuilder.CreateTable(PrintJobs::tableName);
    for (const PrintJobs::Column &column : PrintJobs::columns())
        FSchemaBuilder.CreateField(PrintJobs::tableName, column.name, column.type);
}

void TGerenciadorTabela::completeRepository()
{
    const QList<CriarTabelasRB::Table> &tables = CriarTabelasRB::tables();
    // present[i] answers for tables[i]. tableExists reads a failed lookup as absent.
    QList<bool> present;
    for (const CriarTabelasRB::Table &table : tables)
        present << FSchemaBuilder.tableExists(table.name);

    // With none of the five present, the whole script runs as one batch. Otherwise each object is
    // done alone: for example, with only rb_item absent, just its CREATE TABLE runs, followed by
    // those of its indexes that are missing.
    if (!present.contains(true)) {
        FConexao->execute(CriarTabelasRB::script());
    } else {
        for (qsizetype i = 0; i < tables.size(); ++i) {
            const CriarTabelasRB::Table &table = tables.at(i);
            if (!present.at(i))
                FConexao->execute(table.statement);
            // Checked after the table statement, so a table just created also gets its indexes;
            // indexExists errors are not caught and reach the caller.
            for (const CriarTabelasRB::Index &index : table.indexes)
                if (!FSchemaBuilder.indexExists(table.name, index.name))
                    FConexao->execute(index.statement);
        }
    }
    // Repositories made before id_online existed lack the column.
    FSchemaBuilder.CreateField(QStringLiteral("rb_item"), QStringLiteral("id_online"), QStringLiteral("int"));
}
