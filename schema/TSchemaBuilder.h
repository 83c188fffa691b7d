#pragma once

#include <QDateTime>
#include <QString>

class Conexao;

// General schema upkeep on one connection: create a table if missing, add a
// column if missing, tell a table's version status from its stamp in
// VX_Principal..VX_Atualizacoes_Tabelas, write a stamp.
//
// Table, column and type names are the program's own and go into the
// statements as given; where a statement compares a name, the name is
// written as a string literal with its quotes doubled. Errors reach the
// caller unchanged, except the two lookups that read an error as "missing"
// (CreateTable, VerifyCreatedTable).
class TSchemaBuilder {
public:
    // Status codes of TableSatusCode.
    enum : int {
        UpToDate = 0,  // user table present, first stamp row not earlier
        Outdated = 1,  // user table present, first stamp row earlier
        Missing = 2,   // no such user table, or no stamp row
    };

    // The connection is not owned and must outlive the object.
    explicit TSchemaBuilder(Conexao *PConnection);

    // Creates "<name>(Ordem int identity(1,1) not null)" unless a user
    // table of that name exists in the connection's current database.
    void CreateTable(const QString &PTableName);
    // Adds the column unless an object of that name has it already.
    void CreateField(const QString &PTableName, const QString &PField, const QString &PFieldType);
    int TableSatusCode(const QString &PTableName, const QDateTime &PDateTime);
    // Code 1 refreshes every stamp row of the table, code 2 inserts one;
    // any other code sends only the SET line.
    void UpdateTable(int PCodeFlag, const QString &PTableName);

    // Whether a user table of that name exists; any error reads as false.
    bool tableExists(const QString &PTableName);
    // Whether an index of that name exists on that table.
    bool indexExists(const QString &PTableName, const QString &PIndexName);
    // Whether a table (or other object) of that name has the column.
    bool fieldExists(const QString &PTableName, const QString &PField);

private:
    bool VerifyCreatedTable(const QString &PTableName, const QDateTime &PDateTime);

    Conexao *FConnection;
};
