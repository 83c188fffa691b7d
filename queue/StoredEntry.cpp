/*
 * Reads one queue entry afresh by its Ordem key, taking only the row's Gerada and Impresso times.
 */
#include "StoredEntry.h"

#include "connection/SqlValues.h"
#include "connection/Conexao.h"

namespace {
const QString lerRegistroSql = QStringLiteral(
    " Select Gerada, Impresso From VX_Principal..VX_Bandeli_Registros  Where Ordem = ");
}

StoredEntry StoredEntry::read(Conexao &conexao, const QString &ordem)
{
    // SqlValues::key throws before any query when ordem is empty or not an integer.
    const ResultSet rows = conexao.query(lerRegistroSql + SqlValues::key(ordem));
    StoredEntry entry;
    if (rows.isEmpty())
        return entry;
    entry.exists = true;
    entry.gerada = rows.value(0, QStringLiteral("Gerada")).toDateTime();
    entry.impresso = rows.value(0, QStringLiteral("Impresso")).toDateTime();
    return entry;
}
