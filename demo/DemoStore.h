#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class Conexao;

// The demo store: both databases of a store on the embedded engine, as
// "<folder>/M7_Real.db" (the ERP's tables Bandeli reads) and
// "<folder>/VX_Principal.db" (the four queue tables). The tables come from
// the same creation scripts an administrator runs on SQL Server, and the
// ERP's tables have the indexes recommended to its administrator.
//
// create() also fills them with a store day of today (Clock::current()):
// employees, customers, accounts, settled sales that queue 1 takes,
// documents it must never take, open orders with product lines for queue 2,
// a second branch ("Loja Shopping") with sales and orders of its own,
// a service order with its "2_1" entry, a template row per code and a
// printer per queue. createEmpty() makes the tables only; tests then seed
// exactly the rows a case needs with the helpers below.
//
// Neither ever overwrites a database file that exists: when either file is
// there, nothing is changed and AppError says so. A folder that cannot be
// created, or a statement that fails, is an AppError too.
class DemoStore {
public:
    // Stores the shipped report templates in VX_Principal..rb_item (creating
    // the repository as the program's start would) and returns the item_id
    // of each template code ("1_1", "1_2", "2_1") it stored. Called once,
    // with a connection to VX_Principal, after the queue tables exist.
    using TemplateSeeder = std::function<QHash<QString, qint64>(Conexao &)>;

    static const QString erpDatabase; // "M7_Real"
    static const QString ownDatabase; // "VX_Principal"
    static const QList<QString> templateCodes; // "1_1", "1_2", "2_1"

    // "embedded:<folder>": the server string that opens the demo store.
    static QString serverFor(const QString &folder);
    // True when both database files are in the folder.
    static bool exists(const QString &folder);

    // A store day. Both queues print on `printer` (the demo passes
    // "PDF:<folder>/Impressos"). Without a seeder, or for a code it did not
    // store, the template row points at item 0, which holds no report.
    static void create(const QString &folder, const QString &printer, const TemplateSeeder &seeder = {});
    // The tables, without rows.
    static void createEmpty(const QString &folder);

    // ---- Fixture helpers. Each takes a connection to VX_Principal with
    // M7_Real beside it (as serverFor() opens it) and writes one row.
    // A null QVariant writes null.

    // A Movimento row. The defaults describe a sale of branch 1 that
    // queue 1 takes once its times are set; openOrder() gives the defaults
    // of an order that queue 2 takes.
    struct Document {
        qint64 Ordem = 0;      // required
        QVariant Sequencia;    // null: the same number as Ordem
        QString Tipo_Operacao = QStringLiteral("VND");
        QVariant Ordem_Filial = 1;
        QVariant Qtde_Total_Prod = 1;
        QVariant Preco_Final_Somado = 10.0;
        QVariant Desefetivado_Financeiro = 0;
        QVariant Desefetivado_Estoque = 0;
        QVariant Efetivado_Financeiro = 1;
        QVariant Data_Efetivado_Financeiro;     // QDateTime
        QVariant Ordem_Funcionario_Efetivacao_Financeiro = 1;
        QVariant Ordem_Financeiro = 1;
        QVariant Ordem_Vendedor1 = 1;
        QVariant Ordem_Cli_For = 1;
        QVariant Data_Criacao;                  // QDateTime
        QVariant Data_Alteracao;                // QDateTime
        QVariant Data_Passou_Efetivacao_Estoque; // QDateTime
        QVariant Ordem_Operador = 1;
        QVariant Data_Movimento;                // QDateTime

        // Settled at `at` (created, changed and through stock then too).
        static Document settledSale(qint64 ordem, const QDateTime &at);
        // Open, created and last changed at `at`, not through stock.
        static Document openOrder(qint64 ordem, const QDateTime &at);
    };
    static void addDocument(Conexao &conexao, const Document &document);

    // A Movimento_Prod_Serv row.
    struct Line {
        qint64 Ordem = 0;          // required
        qint64 Ordem_Movimento = 0; // required
        int Numero_Linha = 1;
        int Linha_Excluida = 0;
        QVariant Ordem_Funcionario_Alteracao = 1;
        QVariant Ordem_Prod_Serv;
        QVariant Descricao;
        QVariant Quantidade = 1;
        QVariant Preco_Unitario;
    };
    static void addLine(Conexao &conexao, const Line &line);

    // Employee, customer and account rows with these keys (names made
    // up): what a document's inner joins need.
    static void addPeople(Conexao &conexao, const QList<qint64> &keys = {1});

    static void addTemplate(Conexao &conexao, const QString &templateTipo, qint64 idTemplate);
    // Branch 1's printer is written as the script's default gives it.
    static void addPrinter(Conexao &conexao, int guia, const QString &impressora, int filial = 1);

    // Brings the tables of a store made by an earlier version up to the
    // creation scripts (each adds only what is missing).
    static void upgrade(Conexao &conexao);

    // Any row of any table of either database ("M7_Real..Filiais",
    // "VX_Principal..VX_Bandeli_Registros"). Values: null, numbers, text,
    // QDateTime.
    using Row = QList<QPair<QString, QVariant>>;
    static void insertRow(Conexao &conexao, const QString &table, const Row &row);

    // A value as the embedded engine reads it in a statement: null, a
    // number, a string literal, a date-time in the engine's storage form.
    static QString literal(const QVariant &value);

private:
    static void createTables(const QString &folder);
    static void seedStoreDay(Conexao &conexao, const QString &printer, const TemplateSeeder &seeder);
};
