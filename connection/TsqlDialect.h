#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Translates a batch written in the server's dialect (Transact-SQL as the
// program and its tests write it) into statements for the embedded SQLite
// engine. A pure function of the text and the catalogue below: it touches
// no database, so each form can be checked on its own.
//
// The batch is cut into statements at ';' and where a new statement
// begins without one (CREATE ... CREATE INDEX ..., IF ... BEGIN ... END).
// Literals, bracketed names and comments are recognised first, so nothing
// inside a quoted literal is ever translated. Forms the engine does not
// know pass through unchanged, and SQLite then reports them.
//
// What is translated:
//   - "Set DateFormat dmy" (and mdy) is dropped; for the rest of the batch
//     quoted "d/m/yyyy[ h:mm[:ss[.fff]]]" literals become stored date-time
//     text. Other SET options of a session (NOCOUNT, ...) are dropped.
//   - db..table and db.dbo.table name the database's file: "main" for the
//     current database, the attached name for the others, any letter case;
//     dbo.table is the table.
//   - Convert(Varchar, x, 103) gives dd/mm/yyyy text; compared with '=' to
//     a 'dd/mm/yyyy' literal it becomes a range test on x (so an index on
//     x serves it). Other styles and target types as far as they are used.
//   - Getdate(), CURRENT_TIMESTAMP: local time in storage form; TOP n:
//     LIMIT n; OUTPUT Inserted.c: RETURNING c; ISNULL, LEN, Format,
//     SERVERPROPERTY('ComputerNamePhysicalNetBIOS'), SCOPE_IDENTITY().
//   - CREATE TABLE and ALTER TABLE ADD: column types (image, varchar(max),
//     ...), text columns compare without regard to case (COLLATE NOCASE),
//     "default getdate()", primary key columns not null, identity columns,
//     several columns in one ADD (SqliteTableTranslator tells how).
//   - CREATE [UNIQUE] [NON]CLUSTERED INDEX on dbo.table or db..table.
//   - SYSOBJECTS, syscolumns and sysindexes of a database, OBJECT_ID(),
//     sys.databases (the databases of the catalogue), 0x binary literals,
//     IF cond BEGIN ... END ELSE BEGIN ... END.
class TsqlDialect {
public:
    struct Catalog {
        QString currentDatabase; // the database of the main file ("VX_Principal")
        QStringList databases;   // every database, the current one included, named as their files
        QString hostName;        // the server computer's name
    };

    // One step of the translated batch, run in order.
    struct Step {
        enum class Kind {
            Run,  // run `sql`
            Test, // `sql` selects one value; when it is 0 or NULL skip `jump` steps
            Skip, // skip `jump` steps
            Fail, // stop the batch with the error text `sql`
        };
        Kind kind = Kind::Run;
        QString sql;
        int jump = 0;
    };

    static QList<Step> translate(const QString &batch, const Catalog &catalog);

    // The SQL function the engine registers for the server's FORMAT.
    static constexpr char formatFunction[] = "tsql_format";
};
