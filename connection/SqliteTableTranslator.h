#pragma once

#include "SqliteTokenStream.h"
#include "TsqlDialect.h"

#include <functional>

// A table or other object as a statement names it, with its database.
struct SqlObjectName {
    QString schema;         // SQLite schema: "main" or an attached database
    bool qualified = false; // the name gave its database
    int name = -1;          // token of the object's own name; -1 when none
    int after = -1;         // first token after the name
};

// The table statements of the server's dialect as SQLite statements: part
// of TsqlDialect's translation, which hands in the tokens, how to translate
// an expression (a DEFAULT, a CHECK) and how to read a qualified name.
//   - Column types: image and binary types become BLOB, varchar(max) TEXT;
//     text columns compare without regard to case (COLLATE NOCASE) unless
//     a case-sensitive collation is named. Other types keep their names,
//     so the engine can tell date-time columns by their declared type.
//   - Primary key columns are NOT NULL, as on the server.
//   - An identity column becomes SQLite's own row key (INTEGER PRIMARY KEY
//     AUTOINCREMENT): numbered by the engine on every insert, never reused,
//     seen by RETURNING. When the table declares its primary key on other
//     columns (the report repository does), that key becomes a UNIQUE
//     constraint on NOT NULL columns, which enforces the same thing.
//   - ALTER TABLE ADD takes several columns at once; an identity column
//     added later is numbered by row order and, for new rows, by a trigger.
//   - CREATE INDEX on db..table puts the database on the index's name, as
//     SQLite wants it; CLUSTERED and NONCLUSTERED are dropped.
class SqliteTableTranslator {
public:
    using Expression = std::function<QString(int begin, int end)>;
    using NameReader = std::function<SqlObjectName(int at, int end)>;

    SqliteTableTranslator(const SqliteTokenStream &tokens, Expression expression, NameReader objectName);

    // From the table's name, after CREATE TABLE; false for a form without
    // a column list (it is left to SQLite).
    bool createTable(int i, int end, QList<TsqlDialect::Step> &out) const;
    // From the table's name, after ALTER TABLE; false for forms other than
    // ADD of columns (they are left to SQLite).
    bool alterTableAdd(int i, int end, QList<TsqlDialect::Step> &out) const;
    // From the word after CREATE ([UNIQUE] [NON]CLUSTERED INDEX ...).
    void createIndex(int i, int end, QList<TsqlDialect::Step> &out) const;

    static bool isTextType(const QString &type);

private:
    struct Column;
    Column column(int begin, int end) const;
    static QString columnSql(const Column &c);
    // The column list of a key: names as SQL, and as lower-case keys.
    std::pair<QString, QStringList> keyColumns(int open) const;

    const SqliteTokenStream &m_t;
    Expression m_expression;
    NameReader m_objectName;
};
