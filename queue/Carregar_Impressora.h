#pragma once

#include <QString>

class Conexao;
struct ProgramState;

// Reads the printer of each queue for the console's branch
// (ProgramState::Filial) from VX_Bandeli_Impressoras into Impressora_Guia1
// and Impressora_Guia2 (first row; none, or a null, gives the empty text,
// which leaves that queue off).
//
// The table's Ordem_Filial column is optional (older stores lack it):
// without it, branch 1 reads the printers as it always did, and a branch
// above 1 has none. That case is the returned text, which says so and
// what to do; both printers are then empty. Empty text otherwise. Errors
// of the statements reach the caller.
QString Carregar_Impressora(Conexao &conexao, ProgramState &state);
