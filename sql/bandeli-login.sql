-- Bandeli's own SQL Server login, with the least rights the program needs.
--
-- Run by the store's administrator with sqlcmd (or SSMS in SQLCMD mode,
-- with a line :setvar BandeliSenha "a senha escolhida" on top), as a login
-- that may create logins and users (sysadmin, or securityadmin plus
-- db_owner of both databases), after bandeli-queue-tables.sql. Needs SQL
-- Server 2012 or newer (ALTER ROLE ... ADD MEMBER).
--
--   sqlcmd -S SERVIDOR -U sa -v BandeliSenha="a senha escolhida" -i bandeli-login.sql
--
-- The password is the administrator's choice and is never written into
-- this file; it must satisfy the server's password policy, and a single
-- quote in it is written twice (''). The server must accept SQL Server
-- logins ("SQL Server and Windows Authentication mode").
--
-- What the login "bandeli" may do, and nothing more (no db_owner, no
-- sysadmin, no server-wide right):
--   M7_Real (the ERP)     read every table (db_datareader); never write.
--   VX_Principal          read and write the four queue tables
--                         VX_Bandeli_Registros, VX_Bandeli_Registros_Produtos,
--                         VX_Bandeli_Template and VX_Bandeli_Impressoras;
--                         create its own tables (the report repository rb_*,
--                         VX_Bandeli_Trabalhos, VX_Bandeli_Consoles and
--                         VX_Atualizacoes_Tabelas) in a schema of its own,
--                         "bandeli", which it owns and where they are created
--                         the first time Bandeli starts; take application
--                         locks (sp_getapplock is open to every user of the
--                         database).
-- Where those tables already exist in dbo (made by an earlier install under
-- another login), the login gets reading, writing and column upkeep on
-- exactly those tables instead.
--
-- Safe to run twice: every object is created only when missing, and an
-- existing login keeps its password (change it with ALTER LOGIN).

:on error exit

USE master;
GO

IF N'$(BandeliSenha)' = N''
    RAISERROR(N'Defina a senha do login bandeli: sqlcmd ... -v BandeliSenha="..."', 16, 1);
GO

IF SUSER_ID(N'bandeli') IS NULL
    CREATE LOGIN bandeli WITH PASSWORD = N'$(BandeliSenha)', DEFAULT_DATABASE = VX_Principal,
        CHECK_POLICY = ON, CHECK_EXPIRATION = OFF;
ELSE
    PRINT N'O login bandeli já existe: a senha dele não foi alterada.';
GO

-- The ERP's database: reading only.
USE M7_Real;
GO

IF USER_ID(N'bandeli') IS NULL
    CREATE USER bandeli FOR LOGIN bandeli;
GO

IF IS_ROLEMEMBER(N'db_datareader', N'bandeli') = 0
    ALTER ROLE db_datareader ADD MEMBER bandeli;
GO

-- Bandeli's database.
USE VX_Principal;
GO

IF USER_ID(N'bandeli') IS NULL
    CREATE USER bandeli FOR LOGIN bandeli;
GO

-- The schema where the program's own tables are created, owned by the
-- login: it may change what it made and nothing else.
IF SCHEMA_ID(N'bandeli') IS NULL
    EXEC (N'CREATE SCHEMA bandeli AUTHORIZATION bandeli');
GO

ALTER USER bandeli WITH DEFAULT_SCHEMA = bandeli;
GO

-- CREATE TABLE needs the database's right too; without ALTER on another
-- schema it can only be used in the login's own.
GRANT CREATE TABLE TO bandeli;
GO

-- The queue tables (bandeli-queue-tables.sql must have run first).
GRANT SELECT, INSERT, UPDATE ON dbo.VX_Bandeli_Registros TO bandeli;
GRANT SELECT, INSERT, UPDATE ON dbo.VX_Bandeli_Registros_Produtos TO bandeli;
GRANT SELECT, INSERT, UPDATE ON dbo.VX_Bandeli_Template TO bandeli;
GRANT SELECT, INSERT, UPDATE ON dbo.VX_Bandeli_Impressoras TO bandeli;
GO

-- The program's own tables left in dbo by an earlier install, if any.
DECLARE @tabela sysname;
DECLARE tabelas CURSOR LOCAL FAST_FORWARD FOR
    SELECT t.name FROM sys.tables t
    WHERE t.schema_id = SCHEMA_ID(N'dbo')
      AND t.name IN (N'rb_field', N'rb_folder', N'rb_item', N'rb_join', N'rb_table',
                     N'VX_Bandeli_Trabalhos', N'VX_Bandeli_Consoles', N'VX_Atualizacoes_Tabelas');
OPEN tabelas;
FETCH NEXT FROM tabelas INTO @tabela;
WHILE @@FETCH_STATUS = 0
BEGIN
    EXEC (N'GRANT SELECT, INSERT, UPDATE, DELETE, ALTER ON dbo.' + QUOTENAME(@tabela) + N' TO bandeli');
    FETCH NEXT FROM tabelas INTO @tabela;
END;
CLOSE tabelas;
DEALLOCATE tabelas;
GO

PRINT N'Login bandeli pronto. Na lista de redes, use <Usuario>bandeli</Usuario> e a senha escolhida.';
GO
