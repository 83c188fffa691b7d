#pragma once

class Conexao;
struct ProgramState;

// Reads the printer of each queue from VX_Bandeli_Impressoras into
// Impressora_Guia1 and Impressora_Guia2 (first row; none, or a null, gives
// the empty text, which leaves that queue off). Errors reach the caller.
void Carregar_Impressora(Conexao &conexao, ProgramState &state);
