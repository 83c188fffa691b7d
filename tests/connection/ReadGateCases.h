/*
 * Fills the current Qt data-driven table with a single QString column named sql and one named row
 * per statement, for a suite's _data slot whose test slot reads the text with QFETCH. The accepted
 * set walks the read grammar clause by clause over the demo store's tables. The refused set has
 * two parts. First come batches that hide a write or a second statement behind a read, a comment,
 * a semicolon or an allowed prefix. Then comes one row for each other statement kind. A _data slot
 * calls one function or the other, since each adds the same column.
 */
#pragma once

// Texts for the read gate of data views, shared by the gate's own suite and
// the suites of both engines: reads it must let through, and everything
// else the server runs, which it must refuse itself.

#include <QString>
#include <QStringList>
#include <QTest>

namespace ReadGateCases {

// Reads of the forms the grammar knows, over the demo store's tables.
inline void addAcceptedRows()
{
    // The column has to exist before the first newRow, and its name is what QFETCH looks up.
    QTest::addColumn<QString>("sql");
    // fromUtf8 keeps non-ASCII text such as N'ç' and the accented words in comments intact on
    // their way to the gate.
    const auto row = [](const char *name, const char *sql) { QTest::newRow(name) << QString::fromUtf8(sql); };
    row("plain", "Select Ordem, Nome From M7_Real..Cli_For");
    row("star and qualified star", "Select *, C.* From M7_Real..Cli_For C");
    // Set DateFormat is the only Set the gate lets through, and only ahead of a read; "other
    // option" and "other date format" among the refused rows mark where that ends.
    row("leading date format", "Set DateFormat dmy; Select Ordem From M7_Real..Movimento");
    // No semicolon is needed here: the server starts the Select as a statement of its own after
    // the date format.
    row("date format without semicolon", "Set DateFormat ymd Select 1 As Um");
    // Everything after the last semicolon is a comment, so nothing runs after the read.
    row("trailing semicolon and comments", "Select 1 As Um; -- fim\n/* nada */");
    row("top, distinct, percent, ties", "Select Distinct Top (10) Percent With Ties Ordem From M7_Real..Movimento Order By Ordem");
    // Covers a bare alias, As with brackets, As with a string, and name = expression. A bare alias
    // must not swallow a statement keyword, as the refused "delete taken for an alias" row shows.
    row("alias forms", "Select Ordem Chave, Nome As [Nome do cliente], 'x' As 'Texto', Total = 1 + 2 From M7_Real..Cli_For");
    row("joins", "Select M.Ordem From M7_Real..Movimento M Inner Join M7_Real..Cli_For C On C.Ordem = M.Ordem_Cli_For "
                 "Left Outer Join M7_Real..Funcionarios F On F.Ordem = M.Ordem_Vendedor1 "
                 "Right Join M7_Real..Filiais FI On FI.Ordem = M.Ordem_Filial Full Join M7_Real..Cli_For C2 On 1 = 0 "
                 "Cross Join M7_Real..Filiais FX");
    // A parenthesised join used as a single table source.
    row("nested join", "Select 1 As Um From M7_Real..Movimento M Join (M7_Real..Cli_For C Join M7_Real..Filiais F On 1 = 1) On C.Ordem = M.Ordem_Cli_For");
    // Each Apply takes a subquery or a From-less Select as its right side, and both are still
    // reads.
    row("apply", "Select M.Ordem, U.Ordem From M7_Real..Movimento M Cross Apply (Select Top 1 Ordem From M7_Real..Movimento_Prod_Serv P "
                 "Where P.Ordem_Movimento = M.Ordem) U Outer Apply (Select 1 As X) V");
    // Has a leading semicolon, a column list and two CTEs, and ends in a Select. A CTE that ends
    // in a Delete, or has no statement after it, is among the refused rows.
    row("common table expressions", ";With Vendas (Chave) As (Select Ordem From M7_Real..Movimento), Outras As (Select 1 As N) "
                                    "Select Chave From Vendas");
    // The parenthesised operand and the final Order By apply across the whole chain of set
    // operators.
    row("set operations", "Select Ordem From M7_Real..Movimento Union All Select Ordem From M7_Real..Cli_For Except "
                          "(Select 1) Intersect Select Ordem From M7_Real..Filiais Order By 1");
    row("where, group, having", "Select Ordem_Movimento, Count(*) As N, Sum(Quantidade) As Q From M7_Real..Movimento_Prod_Serv "
                                "Where Linha_Excluida = 0 And (Quantidade > 0 Or Not Quantidade <= -1) Group By Ordem_Movimento "
                                "Having Count(Distinct Descricao) >= 1");
    row("offset fetch", "Select Ordem From M7_Real..Movimento Order By Ordem Desc Offset 5 Rows Fetch Next 10 Rows Only");
    // NoLock, ReadUncommitted and Index are read hints. XLock, in the refused rows, is not.
    row("table hints", "Select M.Ordem From M7_Real..Movimento M With (NoLock) Join M7_Real..Cli_For C With (ReadUncommitted, Index(1)) "
                       "On C.Ordem = M.Ordem_Cli_For");
    row("case, cast, convert", "Select Case When Ordem > 1 Then 'a' When Ordem Is Null Then 'b' Else 'c' End As X, "
                               "Case Ordem When 1 Then 'um' End As Y, Cast(Ordem As Numeric(15, 2)) As Z, "
                               "Convert(Varchar(10), Data_Movimento, 103) As D, Try_Convert(Int, '1') As T From M7_Real..Movimento");
    // Includes window frames, Current_Timestamp without parentheses, and a schema-qualified
    // function name.
    row("functions", "Select IsNull(Nome, '') + Left(Nome, 3) + Right(Nome, 1) As N, Coalesce(Nome, N'ç') As C, "
                     "DateAdd(Day, -1, GetDate()) As D, IIf(Ordem > 1, 1, 0) As I, NullIf(Ordem, 0) As Z, "
                     "Row_Number() Over (Partition By Nome Order By Ordem Desc) As R, "
                     "Sum(Ordem) Over (Order By Ordem Rows Between Unbounded Preceding And Current Row) As S, "
                     "Current_Timestamp As Agora, dbo.Formata(Nome) As F From M7_Real..Cli_For");
    // Covers Exists, In and Not In over a subquery, Escape, the All quantifier, and the comparison
    // forms !=, <> and !<.
    row("subqueries and predicates", "Select Ordem, (Select Count(*) From M7_Real..Movimento_Prod_Serv P Where P.Ordem_Movimento = M.Ordem) As N "
                                     "From M7_Real..Movimento M Where Exists (Select 1 From M7_Real..Cli_For C Where C.Ordem = M.Ordem_Cli_For) "
                                     "And M.Ordem In (1, 2, 3) And M.Ordem Not In (Select Ordem From M7_Real..Filiais) "
                                     "And M.Ordem Between 0 And 99999 And M.Sequencia Not Like '9%' Escape '!' "
                                     "And M.Ordem > All (Select -1) And M.Ordem <> 0 And M.Ordem != -5 And M.Ordem !< 0");
    // A derived table with a column alias list after its alias.
    row("derived table", "Select D.N From (Select Ordem As N From M7_Real..Movimento) As D (N)");
    // Names prefixed with a colon, plain or dotted, are accepted as parameters.
    row("parameters", "Select Ordem From M7_Real..Movimento Where Ordem = :Ordem_Registro Or Ordem = :Venda.Ordem");
    // Brackets turn the reserved words Order and Key into ordinary names.
    row("bracketed reserved word", "Select [Order].[Key] From M7_Real..Cli_For [Order]");
    row("collate and arithmetic", "Select Nome Collate Latin1_General_CI_AI As N, -(Ordem * 2 % 3) / 1 & 1 As A From M7_Real..Cli_For");
    row("for xml", "Select Nome From M7_Real..Cli_For For Xml Path(''), Type");
    row("string aggregate", "Select String_Agg(Nome, ', ') Within Group (Order By Nome) As Nomes From M7_Real..Cli_For");
    // An LF ends the line comment, so From belongs to the read. The refused rows show that a CR
    // alone must end it too.
    row("comment ended by LF", "Select 1 As Um -- comentário\n From M7_Real..Cli_For");
    row("block comments, nested as the server nests them",
        "Select 1 As Um /* /* */ ; Delete From M7_Real..Cli_For */ From M7_Real..Cli_For");
}

// Writes, batches and every other kind of statement the server runs,
// each of which the grammar must refuse by itself.
inline void addRefusedRows()
{
    // The same single sql column as the accepted rows, so one test slot can check either table.
    QTest::addColumn<QString>("sql");
    const auto row = [](const char *name, const char *sql) { QTest::newRow(name) << QString::fromUtf8(sql); };
    // Batches without semicolons: the server starts a statement at a keyword.
    row("impersonation after an alias", "Select 1 As a Setuser 'dbo'");
    // With Log and the argument list must not be taken as the tail of the alias a.
    row("error log after an alias", "Select 1 As a Raiserror('x', 10, 1) With Log");
    // Without a keyword check, Delete would parse as an alias of 1 and the From after it as the
    // read's From.
    row("delete taken for an alias", "Select 1 Delete From M7_Real..Cli_For");
    row("update after a where", "Select Ordem From M7_Real..Cli_For Where Ordem = 1 Update M7_Real..Cli_For Set Nome = 'x'");
    // Even two reads are refused: the gate admits exactly one statement.
    row("two reads", "Select 1 Select 2");
    row("throw taken for an alias", "Select 1 Throw 50000, 'x', 1");
    // Exec must not be taken as a second alias after the table alias C.
    row("exec after a table alias", "Select * From M7_Real..Cli_For C Exec('Delete From M7_Real..Cli_For')");
    // A lone CR ends a line comment on the server, so the Delete runs there. The gate must treat
    // CR as a line end as well.
    row("delete after a comment ended by CR", "Select 1 As Um -- x\rDelete From M7_Real..Cli_For");
    row("delete after a comment ended by CR and a read", "Select Ordem From M7_Real..Cli_For --\rDelete From M7_Real..Cli_For");
    row("second statement after a semicolon", "Select 1; Delete From M7_Real..Cli_For");
    // The date-format prefix is allowed only ahead of a read.
    row("write after the date format", "Set DateFormat dmy; Delete From M7_Real..Cli_For");
    row("cte that deletes", "With C As (Select Ordem From M7_Real..Cli_For) Delete From M7_Real..Cli_For");
    // Into creates a table, so it is a write written in the form of a read.
    row("select into", "Select * Into M7_Real..Copia From M7_Real..Cli_For");
    row("variable assignment", "Select @x = Ordem From M7_Real..Cli_For");
    // Next Value For advances the sequence, so even this read changes state.
    row("sequence", "Select Next Value For dbo.Seq");
    // A four-part name reaches another server.
    row("other server", "Select * From Outro.M7_Real.dbo.Cli_For");
    // OpenRowset, OpenQuery and OpenDataSource all run text on another source. The read they
    // appear in does not make them harmless.
    row("openrowset", "Select * From OpenRowset('SQLNCLI', 'Server=x;', 'Select 1')");
    row("openquery", "Select * From OpenQuery(Outro, 'Delete From T')");
    row("opendatasource", "Select * From OpenDataSource('SQLNCLI', 'Data Source=x').M7_Real.dbo.Cli_For");
    // XLock takes exclusive locks, unlike the read hints in the accepted rows.
    row("locking hint", "Select * From M7_Real..Cli_For With (XLock)");
    row("other option", "Set Rowcount 1; Select 1");
    row("other date format", "Set DateFormat @d; Select 1");
    // The Option clause is outside what the gate allows, even on a plain read.
    row("query option", "Select 1 Option (MaxDop 1)");
    // Every other kind of statement.
    row("insert", "Insert Into M7_Real..Cli_For (Ordem, Nome) Values (990, 'x')");
    // Insert with Exec as its source and without Into.
    row("insert exec", "Insert M7_Real..Cli_For Exec dbo.p");
    row("update", "Update M7_Real..Cli_For Set Nome = 'x'");
    row("delete", "Delete M7_Real..Cli_For");
    // The Merge ends with a semicolon and a Delete inside its When clause.
    row("merge", "Merge M7_Real..Cli_For T Using (Select 1 As O) S On T.Ordem = S.O When Matched Then Delete;");
    row("truncate", "Truncate Table M7_Real..Cli_For");
    row("create table", "Create Table T (A Int)");
    row("create procedure", "Create Procedure P As Select 1");
    row("alter", "Alter Table M7_Real..Cli_For Add X Int");
    row("drop", "Drop Table M7_Real..Cli_For");
    row("create index", "Create Index I On M7_Real..Cli_For (Nome)");
    row("update statistics", "Update Statistics M7_Real..Cli_For");
    row("grant", "Grant Select On M7_Real..Cli_For To Public");
    row("revoke", "Revoke Select On M7_Real..Cli_For From Public");
    row("deny", "Deny Select On M7_Real..Cli_For To Public");
    row("declare", "Declare @x Int");
    row("set variable", "Set @x = 1");
    row("set option", "Set NoCount On");
    row("set identity insert", "Set Identity_Insert M7_Real..Cli_For On");
    row("begin transaction", "Begin Tran");
    row("commit", "Commit");
    row("rollback", "Rollback Transaction");
    row("save transaction", "Save Tran S");
    // A Begin/End block is refused even when all it holds is a read.
    row("begin end block", "Begin Select 1 End");
    row("if", "If 1 = 1 Select 1");
    row("while", "While 1 = 0 Select 1");
    row("try catch", "Begin Try Select 1 End Try Begin Catch Select 2 End Catch");
    // A label in front of a read makes it a labelled statement, not a plain read.
    row("goto and label", "L: Select 1");
    row("return", "Return");
    row("break", "Break");
    row("waitfor", "Waitfor Delay '00:00:10'");
    row("throw", "Throw 50000, 'x', 1");
    row("raiserror", "Raiserror('x', 10, 1) With Log");
    row("print", "Print 'x'");
    row("exec", "Exec dbo.p");
    // Execute with a string in parentheses runs whatever text the string holds.
    row("execute string", "Execute ('Delete From M7_Real..Cli_For')");
    row("execute as", "Execute As User = 'dbo'");
    row("revert", "Revert");
    row("setuser", "Setuser 'dbo'");
    row("use", "Use master");
    row("backup", "Backup Database M7_Real To Disk = 'x'");
    row("restore", "Restore Database M7_Real From Disk = 'x'");
    row("dbcc", "Dbcc CheckDb");
    row("kill", "Kill 52");
    row("shutdown", "Shutdown");
    row("checkpoint", "Checkpoint");
    row("reconfigure", "Reconfigure");
    row("bulk insert", "Bulk Insert M7_Real..Cli_For From 'x'");
    row("readtext", "Readtext T.C @p 0 1");
    row("writetext", "Writetext T.C @p 'x'");
    row("updatetext", "Updatetext T.C @p 0 0 'x'");
    // The cursor batch holds a Select, yet as a whole it declares, opens, fetches and frees a
    // cursor.
    row("cursor", "Declare C Cursor For Select 1 Open C Fetch Next From C Close C Deallocate C");
    row("open cursor", "Open C");
    row("fetch", "Fetch Next From C");
    row("enable trigger", "Enable Trigger All On M7_Real..Cli_For");
    row("disable trigger", "Disable Trigger All On M7_Real..Cli_For");
    row("send", "Send On Conversation @h");
    row("receive", "Receive * From Q");
    row("get conversation", "Get Conversation Group @g From Q");
    row("move conversation", "Move Conversation @h To @g");
    row("begin dialog", "Begin Dialog @h From Service S To Service 'T'");
    row("end conversation", "End Conversation @h");
    // Go is a batch separator, not a read.
    row("go", "Go");
    row("open master key", "Open Master Key Decryption By Password = 'x'");
    // A table value constructor standing alone.
    row("values", "Values (1)");
    // A CTE with no statement after it.
    row("with alone", "With C As (Select 1 As N)");
}

} // namespace ReadGateCases
