/*
 * Rewrites the queues' statements, written for branch 1, so they name another branch, and reads a
 * branch's name from the ERP's branch table.
 */
#include "QueueBranch.h"

#include "connection/Conexao.h"
#include "connection/SqlValues.h"
#include "util/AppError.h"

QString QueueBranch::forBranch(const QString &statement, int filial)
{
    if (filial < 1)
        throw AppError(QStringLiteral("A filial %1 não existe: o número de uma filial é maior que zero.").arg(filial));
    if (!statement.contains(branchOneTest))
        throw AppError(QStringLiteral("Uma consulta das filas não filtra a filial; ela não foi enviada."));
    if (filial == 1)
        return statement;
    QString text = statement;
    // replace() changes every occurrence in place, so a copy keeps the caller's text intact; for
    // branch 7 each "Ordem_Filial = 1 " becomes "Ordem_Filial = 7 ".
    return text.replace(branchOneTest, QStringLiteral("Ordem_Filial = %1 ").arg(filial));
}

namespace {
const QString nomeSql = QStringLiteral(" Select Nome From M7_Real..Filiais  Where Ordem = ");
}

std::optional<QString> QueueBranch::name(Conexao &conexao, int filial)
{
    const ResultSet rows = conexao.query(nomeSql + SqlValues::key(filial) + QLatin1Char(' '));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.text(0, QStringLiteral("Nome")).trimmed();
}
