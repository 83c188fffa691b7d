#pragma once

#include "Conexao.h"

#include <QString>

// The data module: the program's one connection and the network the user
// chose. Created first at start, lives for the whole run.
class TDM {
public:
    TDM();
    Q_DISABLE_COPY_MOVE(TDM) // owns the one connection

    // Notes the executable's folder (with its trailing separator) and
    // creates the "Banco" data folder beside it when missing. A folder
    // that cannot be created is logged and otherwise ignored: nothing
    // depends on it.
    void DataModuleCreate();

    // Opens Conexao on the chosen network: server, user, password, the
    // link's encryption, the branch and the database "VX_Principal". Throws DbError with the access layer's
    // message when it cannot connect.
    void conectar();

    ::Conexao Conexao; // the program's one connection

    // Fields the module declares; most have no behaviour in this program.
    QString Cod_Perfil;
    QString Codigo_Contagem;
    QString Contagem_em_Relacao_Vendas;
    bool Checar_Ent_Agrupamento = false;
    bool Checar_Sai_Agrupamento = false;
    QString Ordem_Prod_Classes;
    QString Ordem_Prod_Subclasses;
    QString Ordem_Prod_Grupos;
    QString Ordem_Prod_Familias;
    QString Ordem_Prod_Pesq1;
    QString Ordem_Prod_Pesq2;
    QString Ordem_Prod_Pesq3;
    QString Ordem_Prod_Fabri;
    QString Extra1;
    QString Extra2;
    QString Extra3;
    QString Filial_Padrao;
    QString Tipo;
    QString Servidor;      // server of the chosen network, exactly as listed
    QString Usuario_Banco; // its login
    QString Senha_Banco;   // its password, decoded; never logged
    QString Descricao_Rede;
    LinkEncryption Criptografia_Rede = LinkEncryption::Optional; // what its link must be
    int Filial_Rede = 1; // the branch this workstation prints for
    bool Atualiza_Banco = false;
    QString Pasta_Principal; // the executable's folder, ending in a separator

    // An installed program cannot write beside its executable; it keeps
    // its data folder under `folder` instead, which then stands for the
    // executable's folder.
    static void setProgramFolder(const QString &folder);
    // The executable's folder; tests point it elsewhere.
    static void setExecutableFolderForTesting(const QString &folder);
    static QString dataFolderName() { return QStringLiteral("Banco"); }
};

// The one data module of the running program (set by program start).
extern TDM *DM;
