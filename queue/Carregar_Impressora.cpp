#include "Carregar_Impressora.h"

#include "ProgramState.h"
#include "connection/Conexao.h"
#include "connection/SqlValues.h"
#include "util/AppError.h"

namespace {
const QString impressoraGuia1Sql = QStringLiteral(" Select Impressora From VX_PRINCIPAL..VX_Bandeli_Impressoras  Where Guia = 1 ");
const QString impressoraGuia2Sql = QStringLiteral(" Select Impressora From VX_PRINCIPAL..VX_Bandeli_Impressoras  Where Guia = 2 ");

// Whether the table has its branch column: an error on this probe means
// it does not (or the table is missing, which the next statement reports).
const QString colunaFilialSql = QStringLiteral(" Select top 1 Ordem_Filial From VX_PRINCIPAL..VX_Bandeli_Impressoras ");
// The printers of one branch. A row written before the column existed
// has it null on a server that did not fill it: such a row is branch 1's.
const QString daFilialSql = QStringLiteral(" and Ordem_Filial = ");
const QString daFilialUmSql = QStringLiteral(" and (Ordem_Filial = 1 or Ordem_Filial is null) ");

const QString semColunaFilial = QStringLiteral(
    "A tabela VX_Bandeli_Impressoras deste banco não tem a coluna Ordem_Filial, então a filial %1 não tem "
    "impressoras e as filas não foram iniciadas. Peça ao responsável pelo sistema para rodar de novo o script das "
    "tabelas do Bandeli (bandeli-queue-tables.sql), que acrescenta a coluna, e para cadastrar as impressoras da "
    "filial.");

QString firstPrinter(Conexao &conexao, const QString &statement)
{
    const ResultSet rows = conexao.query(statement);
    return rows.isEmpty() ? QString() : rows.text(0, QStringLiteral("Impressora"));
}

bool hasBranchColumn(Conexao &conexao)
{
    try {
        static_cast<void>(conexao.query(colunaFilialSql)); // whether the column is there, not its rows
        return true;
    } catch (const AppError &error) {
        if (error.connectionLost())
            throw;
        return false;
    }
}
}

QString Carregar_Impressora(Conexao &conexao, ProgramState &state)
{
    const int filial = state.Filial;
    if (!hasBranchColumn(conexao)) {
        if (filial != 1) {
            state.Impressora_Guia1.clear();
            state.Impressora_Guia2.clear();
            return semColunaFilial.arg(filial);
        }
        state.Impressora_Guia1 = firstPrinter(conexao, impressoraGuia1Sql);
        state.Impressora_Guia2 = firstPrinter(conexao, impressoraGuia2Sql);
        return QString();
    }
    const QString branch = filial == 1 ? daFilialUmSql : daFilialSql + SqlValues::key(filial) + QLatin1Char(' ');
    state.Impressora_Guia1 = firstPrinter(conexao, impressoraGuia1Sql + branch);
    state.Impressora_Guia2 = firstPrinter(conexao, impressoraGuia2Sql + branch);
    return QString();
}
