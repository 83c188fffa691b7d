/*
 * Turns the server's CREATE TABLE, ALTER TABLE ADD and CREATE INDEX into SQLite steps appended to
 * a list; a Fail step carries the server's error text. The shared token stream is read by index,
 * while expressions and qualified names go to the two callbacks handed in. column parses one
 * definition into a Column, and columnSql writes it back as SQLite text. createTable and
 * alterTableAdd combine these with the key and identity rules, returning false for forms that
 * SQLite runs unchanged.
 */
#include "SqliteTableTranslator.h"

#include <QSet>

using namespace Qt::StringLiterals;
using Step = TsqlDialect::Step;

namespace {

const QSet<QString> textTypes = {
    u"char"_s, u"varchar"_s, u"nchar"_s, u"nvarchar"_s, u"text"_s, u"ntext"_s, u"sysname"_s,
};
const QSet<QString> binaryTypes = {u"image"_s, u"binary"_s, u"varbinary"_s};
// Words that end a column's DEFAULT expression.
const QSet<QString> columnConstraintWords = {
    u"NOT"_s, u"NULL"_s, u"PRIMARY"_s, u"UNIQUE"_s, u"IDENTITY"_s, u"CONSTRAINT"_s,
    u"REFERENCES"_s, u"CHECK"_s, u"COLLATE"_s, u"DEFAULT"_s,
};

}

// One column as read from its definition, before it is written as SQLite text; key is what
// primary-key lists and the identity check compare against.
struct SqliteTableTranslator::Column {
    QString name; // as SQL text
    QString key;  // for comparisons: lower case
    // BLOB, TEXT, or the server's type name with its argument group as written, e.g.
    // "decimal(10,2)".
    QString type; // declared type for SQLite
    bool text = false;
    bool identity = false;
    // The first value of IDENTITY(seed, increment); the increment is not kept.
    qint64 seed = 1;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    QString defaultSql;
    QString collation;
    QString rest; // REFERENCES, CHECK: passed on
};

SqliteTableTranslator::SqliteTableTranslator(const SqliteTokenStream &tokens, Expression expression,
                                             NameReader objectName)
    : m_t(tokens), m_expression(std::move(expression)), m_objectName(std::move(objectName))
{
}

bool SqliteTableTranslator::isTextType(const QString &type) { return textTypes.contains(type.toLower()); }

// One column definition of CREATE TABLE or ALTER TABLE ADD.
SqliteTableTranslator::Column SqliteTableTranslator::column(int begin, int end) const
{
    Column c;
    int i = m_t.skipBlank(begin, end);
    c.name = m_t.nameSql(i);
    c.key = m_t[i].value().toLower();
    i = m_t.skipBlank(i + 1, end);
    QString typeName = i < end ? m_t[i].value().toLower() : QString();
    QString typeArgs;
    i = m_t.skipBlank(i + 1, end);
    if (m_t.symbolAt(i, end, u'(')) {
        typeArgs = m_t.rawText(i, m_t.pastGroup(i)).simplified();
        i = m_t.pastGroup(i);
    }
    // Only text types with "max" become TEXT; nvarchar(50) keeps its declared name and length,
    // which SQLite does not enforce.
    const bool unbounded = typeArgs.contains(u"max"_s, Qt::CaseInsensitive);
    c.text = textTypes.contains(typeName);
    if (binaryTypes.contains(typeName))
        c.type = u"BLOB"_s;
    else if (c.text && unbounded)
        c.type = u"TEXT"_s;
    else
        c.type = typeName + typeArgs;

    while ((i = m_t.skipBlank(i, end)) < end) {
        const QString word = m_t.upperWord(i);
        if (word == u"IDENTITY") {
            c.identity = true;
            const int open = m_t.skipBlank(i + 1, end);
            if (m_t.symbolAt(open, end, u'(')) {
                const int seed = m_t.skipBlank(open + 1, end);
                // The seed is the first token inside the group; the increment after the comma is
                // skipped together with the whole group.
                c.seed = seed < end ? m_t[seed].text.toLongLong() : 1;
                i = m_t.pastGroup(open);
            } else {
                i = i + 1;
            }
        } else if (word == u"NOT" && m_t.wordAt(m_t.skipBlank(i + 1, end), end, u"NULL")) {
            c.notNull = true;
            i = m_t.skipBlank(i + 1, end) + 1;
        } else if (word == u"NULL" || word == u"CLUSTERED" || word == u"NONCLUSTERED" || word == u"ASC"
                   || word == u"DESC" || word == u"ROWGUIDCOL" || word == u"SPARSE") {
            ++i;
        } else if (word == u"PRIMARY") {
            c.primaryKey = true;
            // Skips the word after PRIMARY, taken to be KEY; a CLUSTERED after it is met on the
            // next pass and skipped.
            i = m_t.skipBlank(i + 1, end) + 1; // KEY
        } else if (word == u"UNIQUE") {
            c.unique = true;
            ++i;
        } else if (word == u"CONSTRAINT") {
            i = m_t.skipBlank(i + 1, end) + 1;
        } else if (word == u"COLLATE") {
            const int name = m_t.skipBlank(i + 1, end);
            // Only a collation whose name contains _CS_ counts as case-sensitive (BINARY); every
            // other named collation compares without case.
            c.collation = name < end && m_t[name].text.contains(u"_CS_"_s, Qt::CaseInsensitive)
                              ? u"BINARY"_s
                              : u"NOCASE"_s;
            i = name + 1;
        } else if (word == u"DEFAULT") {
            int stop = i + 1;
            while (stop < end && !columnConstraintWords.contains(m_t.upperWord(stop))) {
                if (m_t[stop].isSymbol(u'('))
                    stop = m_t.pastGroup(stop) - 1;
                ++stop;
            }
            // The parentheses make any translated expression acceptable to SQLite's DEFAULT, which
            // takes only literals and parenthesised expressions.
            c.defaultSql = u'(' + m_expression(i + 1, stop).trimmed() + u')';
            i = stop;
        } else {
            // Everything from the first unrecognised word to the end of the definition
            // (REFERENCES, CHECK) is translated as one expression, and no later constraint words
            // are read.
            c.rest = u' ' + m_expression(i, end).trimmed();
            break;
        }
    }
    if (c.text && c.collation.isEmpty())
        c.collation = u"NOCASE"_s;
    return c;
}

QString SqliteTableTranslator::columnSql(const Column &c)
{
    // An identity column's type, default, collation and rest are dropped: it becomes SQLite's row
    // key whatever else was declared.
    if (c.identity)
        return c.name + u" INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL"_s;
    QString sql = c.name + u' ' + c.type;
    if (c.notNull)
        sql += u" NOT NULL"_s;
    if (c.primaryKey)
        sql += u" PRIMARY KEY"_s;
    if (c.unique)
        sql += u" UNIQUE"_s;
    if (!c.defaultSql.isEmpty())
        sql += u" DEFAULT "_s + c.defaultSql;
    if (!c.collation.isEmpty())
        sql += u" COLLATE "_s + c.collation;
    return sql + c.rest;
}

std::pair<QString, QStringList> SqliteTableTranslator::keyColumns(int open) const
{
    QStringList sql;
    QStringList keys;
    // match gives size() for an unclosed group, so close never passes the last token.
    const int close = std::min(m_t.match(open), m_t.size());
    for (const SqliteTokenStream::Range &part : m_t.splitCommas(open + 1, close)) {
        const int name = m_t.skipBlank(part.begin, part.end);
        if (name < part.end) {
            // Only the first token of each entry is taken, so an ASC or DESC after a key column is
            // dropped.
            sql.append(m_t.nameSql(name));
            keys.append(m_t[name].value().toLower());
        }
    }
    return {sql.join(u", "_s), keys};
}

bool SqliteTableTranslator::createTable(int i, int end, QList<Step> &out) const
{
    const SqlObjectName table = m_objectName(m_t.skipBlank(i, end), end);
    // Without a name there is no `after` to read on from.
    if (table.name < 0)
        return false;
    const int open = m_t.skipBlank(table.after, end);
    if (!m_t.symbolAt(open, end, u'('))
        return false;
    const int close = std::min(m_t.match(open), end);
    QList<Column> columns;
    QStringList constraints;
    QString primaryKeySql;
    QStringList primaryKey;
    for (const SqliteTokenStream::Range &part : m_t.splitCommas(open + 1, close)) {
        int k = m_t.skipBlank(part.begin, part.end);
        if (k >= part.end)
            continue;
        if (m_t[k].isWord(u"CONSTRAINT"))
            k = m_t.skipBlank(m_t.skipBlank(k + 1, part.end) + 1, part.end);
        const QString word = m_t.upperWord(k);
        if (word == u"PRIMARY" || word == u"UNIQUE") {
            int list = m_t.skipBlank(k + 1, part.end);
            // Walks past KEY, CLUSTERED or NONCLUSTERED to the column list; an entry without a
            // list is dropped.
            while (list < part.end && !m_t[list].isSymbol(u'('))
                ++list;
            if (list >= part.end)
                continue;
            const auto [sql, keys] = keyColumns(list);
            if (word == u"PRIMARY") {
                primaryKeySql = sql;
                primaryKey = keys;
            } else {
                constraints.append(u"UNIQUE (%1)"_s.arg(sql));
            }
        } else if (word == u"FOREIGN" || word == u"CHECK") {
            constraints.append(m_expression(k, part.end).trimmed());
        } else {
            columns.append(column(part.begin, part.end));
        }
    }

    const Column *identity = nullptr;
    // identity is later used as a pointer into columns, so columns must not be resized after this
    // loop.
    for (const Column &c : columns) {
        if (c.identity && identity) {
            // The batch fails with the server's message and no CREATE runs; true means the
            // statement was handled.
            out.append({Step::Kind::Fail, u"Multiple identity columns specified for table '%1'."_s.arg(
                                              m_t[table.name].value())});
            return true;
        }
        if (c.identity)
            identity = &c;
    }
    for (Column &c : columns) {
        if (c.identity)
            continue;
        if (primaryKey.contains(c.key) || c.primaryKey)
            c.notNull = true;
        // SQLite allows one primary key, and the identity column already holds it, so a
        // column-level PRIMARY KEY becomes UNIQUE on a NOT NULL column.
        if (identity && c.primaryKey) {
            c.primaryKey = false;
            c.unique = true;
        }
    }
    if (!primaryKey.isEmpty()) {
        // A declared key on just the identity column is already SQLite's row key and is not
        // written again. Example: Id IDENTITY with PRIMARY KEY (Code, Year) puts UNIQUE (Code,
        // Year) first among the constraints; without an identity it stays PRIMARY KEY (Code,
        // Year).
        const bool identityIsKey = identity && primaryKey == QStringList{identity->key};
        if (!identityIsKey)
            constraints.prepend((identity ? u"UNIQUE (%1)"_s : u"PRIMARY KEY (%1)"_s).arg(primaryKeySql));
    }

    QStringList definitions;
    for (const Column &c : columns)
        definitions.append(columnSql(c));
    definitions += constraints;
    const QString qualified = SqliteTokenStream::schemaSql(table.schema) + u'.' + m_t.nameSql(table.name);
    out.append({Step::Kind::Run, u"CREATE TABLE %1 (%2)"_s.arg(qualified, definitions.join(u", "_s))});
    // AUTOINCREMENT continues after the larger of sqlite_sequence's seq and the highest row key,
    // so storing seed - 1 makes the first row get the seed. For example, IDENTITY(100,1) stores 99
    // and the first insert gets 100. The CREATE TABLE just before has made sqlite_sequence exist
    // in that schema.
    if (identity && identity->seed != 1) {
        out.append({Step::Kind::Run, u"INSERT INTO %1.sqlite_sequence (name, seq) VALUES (%2, %3)"_s
                                         .arg(SqliteTokenStream::schemaSql(table.schema),
                                              SqliteTokenStream::quoteText(m_t[table.name].value()))
                                         .arg(identity->seed - 1)});
    }
    return true;
}

bool SqliteTableTranslator::alterTableAdd(int i, int end, QList<Step> &out) const
{
    const SqlObjectName table = m_objectName(m_t.skipBlank(i, end), end);
    if (table.name < 0)
        return false;
    int add = m_t.skipBlank(table.after, end);
    if (!m_t.wordAt(add, end, u"ADD"))
        return false;
    int first = m_t.skipBlank(add + 1, end);
    if (m_t.wordAt(first, end, u"COLUMN"))
        first = m_t.skipBlank(first + 1, end);
    static const QSet<QString> tableConstraints = {u"CONSTRAINT"_s, u"PRIMARY"_s, u"UNIQUE"_s,
                                                   u"FOREIGN"_s, u"CHECK"_s};
    if (first >= end || tableConstraints.contains(m_t.upperWord(first)))
        return false;
    const QString qualified = SqliteTokenStream::schemaSql(table.schema) + u'.' + m_t.nameSql(table.name);
    // Each column gets its own ALTER TABLE, since SQLite's ADD COLUMN adds one column at a time.
    for (const SqliteTokenStream::Range &part : m_t.splitCommas(first, end)) {
        if (m_t.skipBlank(part.begin, part.end) >= part.end)
            continue;
        Column c = column(part.begin, part.end);
        if (!c.identity) {
            out.append({Step::Kind::Run, u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(qualified, columnSql(c))});
            continue;
        }
        const QString tableName = m_t.nameSql(table.name);
        const QString trigger =
            SqliteTokenStream::quoteName(m_t[table.name].value() + u'_' + c.key + u"_identity"_s);
        // SQLite cannot add a PRIMARY KEY column to an existing table, so the identity becomes a
        // plain INTEGER. Existing rows are numbered by rowid, and the trigger numbers each new row
        // inserted without a value.
        out.append({Step::Kind::Run, u"ALTER TABLE %1 ADD COLUMN %2 INTEGER"_s.arg(qualified, c.name)});
        out.append({Step::Kind::Run, u"UPDATE %1 SET %2 = rowid"_s.arg(qualified, c.name)});
        // Only the trigger's name carries the schema; ON and the body use the bare table name, as
        // SQLite wants a trigger's table and its body's tables unqualified.
        out.append({Step::Kind::Run,
                    u"CREATE TRIGGER %1.%2 AFTER INSERT ON %3 FOR EACH ROW WHEN NEW.%4 IS NULL"
                    " BEGIN UPDATE %3 SET %4 = NEW.rowid WHERE rowid = NEW.rowid; END"_s
                        .arg(SqliteTokenStream::schemaSql(table.schema), trigger, tableName, c.name)});
    }
    return true;
}

void SqliteTableTranslator::createIndex(int i, int end, QList<Step> &out) const
{
    bool unique = false;
    // Words before INDEX (UNIQUE, CLUSTERED, NONCLUSTERED) are passed over; only UNIQUE is
    // remembered.
    while (i < end && !m_t[i].isWord(u"INDEX")) {
        unique = unique || m_t[i].isWord(u"UNIQUE");
        ++i;
    }
    const int name = m_t.skipBlank(i + 1, end);
    const int on = m_t.skipBlank(name + 1, end);
    const SqlObjectName table =
        name < end && m_t.wordAt(on, end, u"ON") ? m_objectName(m_t.skipBlank(on + 1, end), end) : SqlObjectName{};
    const int open = table.name < 0 ? end : m_t.skipBlank(table.after, end);
    // A missing ON, table or column list fails with the server's syntax message rather than
    // reaching SQLite.
    if (table.name < 0 || !m_t.symbolAt(open, end, u'(')) {
        out.append({Step::Kind::Fail, u"Incorrect syntax near 'INDEX'."_s});
        return;
    }
    const QString columns = m_expression(open + 1, std::min(m_t.match(open), end)).simplified();
    // The schema goes on the index name and the table stays bare, as SQLite's CREATE INDEX wants;
    // the column list is translated as an expression.
    out.append({Step::Kind::Run, u"CREATE %1INDEX %2.%3 ON %4 (%5)"_s.arg(
                                     unique ? u"UNIQUE "_s : QString(), SqliteTokenStream::schemaSql(table.schema),
                                     m_t.nameSql(name), m_t.nameSql(table.name), columns)});
}
