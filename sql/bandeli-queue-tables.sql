-- Bandeli print-queue tables.
--
-- The store's administrator runs this script once on the SQL Server that
-- holds the ERP's M7_Real, before Bandeli first starts. Bandeli itself
-- creates none of these tables (it only creates its own: the report
-- repository, VX_Bandeli_Trabalhos, VX_Bandeli_Consoles and
-- VX_Atualizacoes_Tabelas). Running the script again changes nothing: each
-- object is created only when it is missing.
--
-- Every batch below is one object. The program's demo store runs the same
-- batches, all but the USE line, on its embedded database.

USE VX_Principal;
GO

-- Queue entries: one row per document queued for printing.
--   Ordem          key, assigned by the database.
--   Guia           queue that created the entry (1 or 2).
--   Template_Tipo  kind of document: "1_1", "1_2", "2_1" (other writers
--                  may use other codes of up to ten characters).
--   Gerada         when the entry was queued; queue 1 leaves it to the
--                  default. Nullable: another writer may leave it null, and
--                  queue 2 then re-stamps the entry.
--   Impresso       when the entry was last printed; null while pending.
--   Prioridade     int null default 0. Queue 1 prints its pending entries
--                  by Prioridade ascending, then newest first, and never
--                  writes the column, so its entries take 0. 0 as the
--                  default lets an administrator move one entry ahead (a
--                  negative value) or behind (a positive one) without
--                  touching the others. Nullable, because another program
--                  writes entries here too and may name the column with a
--                  null: refusing that insert would lose its document. A
--                  null sorts before every value, so such an entry prints
--                  first, which is the safe side for a receipt.
IF OBJECT_ID('VX_Bandeli_Registros', 'U') IS NULL
CREATE TABLE VX_Bandeli_Registros (
    Ordem int identity(1,1) not null primary key,
    Guia int null,
    Ordem_Filial int null,
    Template_Tipo varchar(10) null,
    Ordem_Usuario int null,
    Ordem_Registro int null,
    Quantidade int null,
    Versao varchar(30) null,
    Gerada datetime null default (getdate()),
    Impresso datetime null,
    Prioridade int null default (0)
);
GO

-- Both searches look an ERP document up by its entry of a given code.
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'VX_Bandeli_Registros_Registro_idx' AND object_id = OBJECT_ID('VX_Bandeli_Registros'))
CREATE INDEX VX_Bandeli_Registros_Registro_idx ON VX_Bandeli_Registros (Ordem_Registro, Template_Tipo);
GO

-- Every list selects and sorts by the time of queuing.
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'VX_Bandeli_Registros_Gerada_idx' AND object_id = OBJECT_ID('VX_Bandeli_Registros'))
CREATE INDEX VX_Bandeli_Registros_Gerada_idx ON VX_Bandeli_Registros (Gerada);
GO

-- Queue 1's pending list: the unprinted entries of one day. Entries are
-- never deleted, so without this index the list reads every entry ever
-- printed. A plain index rather than one filtered on "Impresso IS NULL": a
-- filtered index makes every insert, update and delete of the table fail
-- unless the writing session has the ANSI SET options on, and another
-- program writes entries into this table.
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'VX_Bandeli_Registros_Pendentes_idx' AND object_id = OBJECT_ID('VX_Bandeli_Registros'))
CREATE INDEX VX_Bandeli_Registros_Pendentes_idx ON VX_Bandeli_Registros (Impresso, Gerada);
GO

-- Product lines recorded for a queue-2 entry.
--   Ordem          key, assigned by the database; never null.
--   Impresso       null until the entry's next print.
IF OBJECT_ID('VX_Bandeli_Registros_Produtos', 'U') IS NULL
CREATE TABLE VX_Bandeli_Registros_Produtos (
    Ordem int identity(1,1) not null primary key,
    Ordem_Bandeli int null,
    Ordem_Movimento_Prod_Serv int null,
    Ordem_Operador int null,
    Impresso datetime null
);
GO

-- The line search and the print update both go by entry and line.
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'VX_Bandeli_Registros_Produtos_Bandeli_idx' AND object_id = OBJECT_ID('VX_Bandeli_Registros_Produtos'))
CREATE INDEX VX_Bandeli_Registros_Produtos_Bandeli_idx ON VX_Bandeli_Registros_Produtos (Ordem_Bandeli, Ordem_Movimento_Prod_Serv);
GO

-- The report of each kind of document: ID_Template is rb_item.item_id.
-- A lookup takes the first row of a code, so keep one row per code.
IF OBJECT_ID('VX_Bandeli_Template', 'U') IS NULL
CREATE TABLE VX_Bandeli_Template (
    Template_Tipo varchar(10) not null,
    ID_Template int null
);
GO

-- The printer of each queue (Guia 1 or 2) of each branch, by the name the
-- workstation's printer list gives it. No row, or an empty name, switches
-- the queue off.
--   Ordem_Filial   the branch (M7_Real..Filiais.Ordem) whose consoles print
--                  on it; 1 by default. A console of another branch reads
--                  only its own branch's rows.
IF OBJECT_ID('VX_Bandeli_Impressoras', 'U') IS NULL
CREATE TABLE VX_Bandeli_Impressoras (
    Guia int not null,
    Impressora varchar(255) null,
    Ordem_Filial int not null default (1)
);
GO

-- Tables made before branches existed get the column; their rows become
-- branch 1's.
IF NOT EXISTS (SELECT * FROM syscolumns WHERE id = OBJECT_ID('VX_Bandeli_Impressoras') AND name = 'Ordem_Filial')
ALTER TABLE VX_Bandeli_Impressoras ADD Ordem_Filial int not null default (1);
GO
