/*
 * Counts a branch's unprinted entries queued before a given day, and finds the oldest such day,
 * with one query. The day is appended to the statement as its last bound, and the branch is
 * applied through QueueBranch::forBranch.
 */
#include "EarlierPending.h"

#include "QueueBranch.h"
#include "connection/SqlValues.h"
#include "connection/Conexao.h"

namespace {
const QString anterioresSql = QStringLiteral(
    " Set DateFormat dmy;   Select Count(*) Quantidade, Convert(Varchar, Min(R.Gerada), 103) Dia   From VX_PRINCIPAL..VX_Bandeli_Registros R   Inner Join VX_PRINCIPAL..VX_Bandeli_Template T     On T.Template_Tipo = R.Template_Tipo   Where 1 = 1     and R.Ordem_Filial = 1     and R.Impresso is Null     and R.Gerada < ");
}

EarlierPending EarlierPending::read(Conexao &conexao, const QDate &today, int filial)
{
    // The day closes "R.Gerada <", so entries of today itself are left out.
    const ResultSet rows = conexao.query(QueueBranch::forBranch(anterioresSql, filial) + SqlValues::quotedDate(today));
    EarlierPending result;
    if (rows.isEmpty())
        return result;
    // Count is read as text and converted. The oldest day is parsed only when the count is
    // positive, since Min is null otherwise. Convert style 103 writes dd/mm/yyyy, which matches
    // the parse format.
    result.count = rows.text(0, QStringLiteral("Quantidade")).toInt();
    if (result.count > 0)
        result.oldestDay = QDate::fromString(rows.text(0, QStringLiteral("Dia")), QStringLiteral("dd/MM/yyyy"));
    return result;
}
