#pragma once

#include "TSchemaBuilder.h"

#include <QDateTime>

class Conexao;

// Keeps the report repository (rb_field, rb_folder, rb_item, rb_join,
// rb_table) present and stamped. The main window runs
// CriarTabelaReportBuild once per start on the open connection.
class TGerenciadorTabela {
public:
    // The connection is not owned and must outlive the object.
    explicit TGerenciadorTabela(Conexao *Conexao);

    // Makes sure the bookkeeping table VX_Atualizacoes_Tabelas has its
    // columns, then brings the repository to the state the program relies
    // on: the five tables with their indexes and rb_item.id_online. Only
    // what is missing is created (all five missing: the creation script as
    // one batch); the "rb_field" stamp is written or refreshed only after
    // that succeeded, so a failed start is repaired by the next one. An
    // up-to-date repository is left untouched. Errors reach the caller.
    void CriarTabelaReportBuild();

    // The repository's version built into the program: 5 May 2022 12:07:00.
    static QDateTime versionStamp();

private:
    // Creates whatever of the repository is missing.
    void completeRepository();

    Conexao *FConexao;
    TSchemaBuilder FSchemaBuilder;
};
