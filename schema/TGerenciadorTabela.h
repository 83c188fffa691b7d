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
    //
    // Then keeps the print-job table VX_Bandeli_Trabalhos (see
    // queue/PrintJobs) with its columns. A database where it may not be
    // created is no reason to stop: the error goes to the log and the
    // queues, which find the table missing, say so and carry on.
    //
    // Last the consoles' table VX_Bandeli_Consoles (see queue/ConsoleRoster),
    // the same way: where it cannot be made, the queues go on and the
    // Consoles window says why.
    void CriarTabelaReportBuild();

    // The print-job table alone: created with its identity column when
    // missing, each column added when missing. Errors reach the caller.
    void CriarTabelaTrabalhos();
    // The consoles' table alone, the same way.
    void CriarTabelaConsoles();

    // The repository's version built into the program: 5 May 2022 12:07:00.
    static QDateTime versionStamp();

private:
    // Creates whatever of the repository is missing.
    void completeRepository();

    Conexao *FConexao;
    TSchemaBuilder FSchemaBuilder;
};
