#pragma once

#include "connection/ResultSet.h"

#include <QString>

class Conexao;

// The program's general helpers: single-statement database operations and
// small text operations. The main window keeps one instance for the whole
// run; no operation keeps state between calls.
//
// Errors: a database error is raised again as a plain AppError with the
// same message unless an operation says it propagates unchanged. Message
// boxes go through UserDialogs; a "silent cancellation" throws SilentAbort
// after the box the user was shown.
class TGerais {
public:
    // FConexao stays empty: only Busca_Filial needs it, and it then fails.
    TGerais();
    // The connection is not owned and must outlive the object.
    explicit TGerais(Conexao *Conexao);

    // Runs strQry unchanged and returns true. On an error shows "Erro: " +
    // message (error icon, one OK button), then throws AppError with the
    // same message; it never returns false.
    bool ExecuteQry(Conexao &Con, const QString &strQry);

    // The aggregate Funcao (SUM, COUNT, MAX, MIN, AVG in any letter case)
    // of Campo over Tabela, optionally restricted by Condicao; "-1" when
    // the aggregate is null. Missing arguments or another function: a box,
    // then SilentAbort, and no statement is sent.
    QString Retorna_Valor(Conexao &Conexao, const QString &Tabela, const QString &Campo,
                          const QString &Condicao, const QString &Funcao);

    // Column expression Retornar of the first row of Tabela meeting
    // Condicao, as text; "-1" when no row meets it.
    QString Retorna_O_C_N(Conexao &Con, const QString &Tabela, const QString &Condicao,
                          const QString &Retornar);

    // Whether a database of that name exists on the server. Quotes inside
    // the name are doubled, so the name is only ever compared.
    [[nodiscard]] bool Existe_Base(Conexao &Cx, const QString &Base);

    // The server computer's name.
    QString Nome_Servidor(Conexao &Cx);

    // The price of product O_Prod in price table O_Tabela as display text,
    // "R$ 1.234,50" ("R$ 0,00" without a price row). Both keys must be
    // integers' text (AppError otherwise, nothing sent). The first form
    // reads through the program's connection, DM->Conexao.
    QString Preco(const QString &O_Prod, const QString &O_Tabela);
    QString Preco(Conexao &Con, const QString &O_Prod, const QString &O_Tabela);

    // Column Campo of ERP branch O_Filial (an integer's text), through the
    // connection given to the constructor; empty when the branch is absent.
    QString Busca_Filial(const QString &O_Filial, const QString &Campo);

    // An open query whose rows can be written back: the rows that `select`
    // read, and the table and key column a changed field is written to.
    // The caller fills the four description fields and calls open().
    struct EditableQuery {
        Conexao *conexao = nullptr; // not owned
        QString select;             // reads the rows, in the order shown
        QString table;              // where the rows live
        QString keyColumn;          // selected by `select`, identifies a row of `table`
        ResultSet rows;             // as of the last open()

        void open();
        int recordCount() const { return rows.rowCount(); }
    };

    // Swaps the integer values of column Campo between records Linha1 and
    // Linha2 (counted from 1), writing Linha2 first, then Linha1, then
    // re-reads the query. A record number below 1 or past the end cancels
    // silently before anything is read. Each write stands alone: an error
    // in the second leaves the first in place.
    void TrocarOrdenacao(EditableQuery &Dataset, int Linha1, int Linha2, const QString &Campo);

    // True when the whole text is a signed 64-bit integer: leading blanks,
    // an optional sign, decimal digits, or hexadecimal ones after "$", "x",
    // "X", "0x" or "0X" (any 64-bit pattern), and nothing after them.
    static bool IsNumeric(const QString &S);

    // The text between the first Delimitador1 and the Delimitador2 after
    // it. A missing first delimiter keeps the text from its beginning, a
    // missing second one keeps it to its end.
    static QString TextoEntre(const QString &Texto, const QString &Delimitador1,
                              const QString &Delimitador2, bool CaseSensitive);

    // The value after the marker StrAntes up to StrDepois. Exact for a
    // two-character closing marker (CR LF); a one-character one stays at
    // the value's end, and each character beyond two shortens the value.
    static QString PegarValorCampo(const QString &Str, const QString &StrAntes, const QString &StrDepois);

    // Str without the marker StrAntes and its value when the value is a
    // placeholder ("", "Não Cadastrado", "SEM TAMANHO", "SEM COR"); Str
    // unchanged otherwise.
    static QString VerificarCampo(const QString &Str, const QString &StrAntes, const QString &StrDepois);

    // Keeps Str up to the second character of StrAntes, then drops what
    // follows up to one character past the start of the next StrDepois.
    // The offsets are fixed: they fit two-character markers.
    static QString EliminarCampo(const QString &Str, const QString &StrAntes, const QString &StrDepois);

private:
    Conexao *FConexao = nullptr;
};
