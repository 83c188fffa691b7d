#include "Carregar_Impressora.h"

#include "ProgramState.h"
#include "connection/Conexao.h"

namespace {
const QString impressoraGuia1Sql = QStringLiteral(" Select Impressora From VX_PRINCIPAL..VX_Bandeli_Impressoras  Where Guia = 1 ");
const QString impressoraGuia2Sql = QStringLiteral(" Select Impressora From VX_PRINCIPAL..VX_Bandeli_Impressoras  Where Guia = 2 ");

QString firstPrinter(Conexao &conexao, const QString &statement)
{
    const ResultSet rows = conexao.query(statement);
    return rows.isEmpty() ? QString() : rows.text(0, QStringLiteral("Impressora"));
}
}

void Carregar_Impressora(Conexao &conexao, ProgramState &state)
{
    state.Impressora_Guia1 = firstPrinter(conexao, impressoraGuia1Sql);
    state.Impressora_Guia2 = firstPrinter(conexao, impressoraGuia2Sql);
}
