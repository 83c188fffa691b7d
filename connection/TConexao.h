#pragma once

#include "Conexao.h"

// A connection that configures and opens itself when constructed. When
// it cannot connect it shows "Erro ao conectar-se: " with the reason and
// is returned closed; the caller owns it either way.
class TConexao : public Conexao {
public:
    TConexao(const QString &dataBase, const QString &server, bool LoginPrompt, const QString &userName,
             const QString &password);
};
