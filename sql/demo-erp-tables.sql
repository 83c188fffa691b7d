-- The ERP tables that Bandeli reads, for a test server without the ERP.
--
-- Only the tables and columns Bandeli's statements name, plus a few
-- nullable columns that the shipped report templates print (names,
-- product lines, the date of the sale). A real store has the ERP's own
-- M7_Real and must not run this script. The program's demo store runs the
-- same batches, all but the USE line, on its embedded database.
--
-- Flags are 0/1 integers. None of Financeiro_Contas, Funcionarios and
-- Cli_For may have a column named Desefetivado_Financeiro or
-- Data_Efetivado_Financeiro: the queue searches name those two without a
-- table alias.

USE M7_Real;
GO

-- Header of a sales document: a settled sale or an open order.
IF OBJECT_ID('Movimento', 'U') IS NULL
CREATE TABLE Movimento (
    Ordem int not null primary key,
    Sequencia int null,
    Tipo_Operacao varchar(10) null,
    Ordem_Filial int null,
    Qtde_Total_Prod numeric(15,3) null,
    Preco_Final_Somado numeric(15,2) null,
    Desefetivado_Financeiro int null,
    Desefetivado_Estoque int null,
    Efetivado_Financeiro int null,
    Data_Efetivado_Financeiro datetime null,
    Ordem_Funcionario_Efetivacao_Financeiro int null,
    Ordem_Financeiro int null,
    Ordem_Vendedor1 int null,
    Ordem_Cli_For int null,
    Data_Criacao datetime null,
    Data_Alteracao datetime null,
    Data_Passou_Efetivacao_Estoque datetime null,
    Ordem_Operador int null,
    Data_Movimento datetime null
);
GO

-- Lines of a document.
IF OBJECT_ID('Movimento_Prod_Serv', 'U') IS NULL
CREATE TABLE Movimento_Prod_Serv (
    Ordem int not null primary key,
    Ordem_Movimento int null,
    Numero_Linha int null,
    Linha_Excluida int null,
    Ordem_Funcionario_Alteracao int null,
    Ordem_Prod_Serv int null,
    Descricao varchar(120) null,
    Quantidade numeric(15,3) null,
    Preco_Unitario numeric(15,2) null
);
GO

-- Service order of a document.
IF OBJECT_ID('Movimento_Ordem_Servico', 'U') IS NULL
CREATE TABLE Movimento_Ordem_Servico (
    Ordem int not null primary key,
    Ordem_Movimento int null,
    Numero int null
);
GO

-- A sale's receivable account.
IF OBJECT_ID('Financeiro_Contas', 'U') IS NULL
CREATE TABLE Financeiro_Contas (
    Ordem int not null primary key,
    Descricao varchar(60) null
);
GO

-- Employees: salespeople, cashiers, operators.
IF OBJECT_ID('Funcionarios', 'U') IS NULL
CREATE TABLE Funcionarios (
    Ordem int not null primary key,
    Nome varchar(60) null
);
GO

-- Customers and suppliers.
IF OBJECT_ID('Cli_For', 'U') IS NULL
CREATE TABLE Cli_For (
    Ordem int not null primary key,
    Nome varchar(100) null
);
GO

-- Branches.
IF OBJECT_ID('Filiais', 'U') IS NULL
CREATE TABLE Filiais (
    Ordem int not null primary key,
    Nome varchar(60) null,
    Razao_Social varchar(100) null,
    Cidade varchar(60) null
);
GO

-- Prices of products by price table.
IF OBJECT_ID('Prod_Serv_Precos', 'U') IS NULL
CREATE TABLE Prod_Serv_Precos (
    Ordem int not null primary key,
    Ordem_Prod_Serv int null,
    Ordem_Tabela_Preco int null,
    Preco numeric(15,4) null
);
GO
