-- Indexes the ERP's administrator may add to M7_Real for Bandeli.
--
-- Bandeli never writes to M7_Real: it ships these indexes as a
-- recommendation, and the ERP's administrator decides whether to run this
-- script. Without them Bandeli still works, but each of its polls (every
-- 5 and 8 seconds, all day) reads the whole of Movimento or of its line
-- tables on the store's server, and that cost grows with the store's
-- history. With them, a poll reads the documents of the chosen day only.
--
-- Running the script again changes nothing: each index is created only
-- when it is missing. They are plain indexes on one column each: they ask
-- nothing of the programs that write these tables (unlike filtered
-- indexes or indexes on computed columns, which need particular SET
-- options in every writing session), and they cost each insert of a
-- document or line one more index entry.
--
-- The program's demo store runs the same batches, all but the USE line, on
-- its embedded database.

USE M7_Real;
GO

-- Queue 1's search: the sales settled on the chosen day
-- (Data_Efetivado_Financeiro from the day's start to the next day's).
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'Movimento_Bandeli_Efetivado_idx' AND object_id = OBJECT_ID('Movimento'))
CREATE INDEX Movimento_Bandeli_Efetivado_idx ON Movimento (Data_Efetivado_Financeiro);
GO

-- Queue 2's search: the orders created on the chosen day (Data_Criacao).
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'Movimento_Bandeli_Criacao_idx' AND object_id = OBJECT_ID('Movimento'))
CREATE INDEX Movimento_Bandeli_Criacao_idx ON Movimento (Data_Criacao);
GO

-- Queue 2's line look-up: the lines of one document (and the receipt
-- templates' own queries of a document's lines).
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'Movimento_Prod_Serv_Bandeli_Movimento_idx' AND object_id = OBJECT_ID('Movimento_Prod_Serv'))
CREATE INDEX Movimento_Prod_Serv_Bandeli_Movimento_idx ON Movimento_Prod_Serv (Ordem_Movimento);
GO

-- Queue 1's lists: the service-order number of a "2_1" entry's document.
IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = 'Movimento_Ordem_Servico_Bandeli_Movimento_idx' AND object_id = OBJECT_ID('Movimento_Ordem_Servico'))
CREATE INDEX Movimento_Ordem_Servico_Bandeli_Movimento_idx ON Movimento_Ordem_Servico (Ordem_Movimento);
GO
