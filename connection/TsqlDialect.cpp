/*
 * Translates a batch in the server's dialect into a flat list of steps for an embedded SQLite
 * engine. Translator tokenizes the batch once, and parseList walks it: BEGIN...END blocks are
 * flattened, IF and ELSE become Test and Skip steps that carry step counts, and each other
 * statement is cut out by statementEnd and given to statement. Most statements end in expression,
 * which rewrites names, catalogue views, functions, TOP and OUTPUT token by token. SET DATEFORMAT
 * changes m_order for every later literal in the batch, so statement order matters.
 * SqliteTableTranslator handles table statements through callbacks into the same translator.
 */
#include "TsqlDialect.h"

#include "SqliteDateTime.h"
#include "SqliteTableTranslator.h"
#include "SqliteTokenStream.h"

#include <QSet>

using namespace Qt::StringLiterals;
using Kind = SqlToken::Kind;
using Step = TsqlDialect::Step;

namespace {

// A word from this set ends the statement before it when no ';' does, and it also ends an IF's
// condition.
const QSet<QString> statementHeads = {
    u"SELECT"_s, u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s, u"CREATE"_s, u"ALTER"_s, u"DROP"_s,
    u"SET"_s, u"IF"_s, u"BEGIN"_s, u"DECLARE"_s, u"EXEC"_s, u"EXECUTE"_s, u"PRINT"_s,
    u"TRUNCATE"_s, u"USE"_s, u"COMMIT"_s, u"ROLLBACK"_s, u"RETURN"_s, u"WHILE"_s,
};
// A statement word after one of these continues the statement (ON DELETE,
// CREATE VIEW v AS SELECT, UNION SELECT, DROP TABLE IF EXISTS, ...).
const QSet<QString> continuingWords = {
    u"ON"_s, u"FOR"_s, u"AFTER"_s, u"INSTEAD"_s, u"OF"_s, u"OR"_s, u"AS"_s, u"UNION"_s,
    u"ALL"_s, u"EXCEPT"_s, u"INTERSECT"_s, u"TABLE"_s, u"INDEX"_s, u"VIEW"_s, u"EXISTS"_s,
};
// Session options that have no meaning for the embedded engine.
const QSet<QString> ignoredSetOptions = {
    u"NOCOUNT"_s, u"ANSI_NULLS"_s, u"ANSI_WARNINGS"_s, u"ANSI_PADDING"_s, u"QUOTED_IDENTIFIER"_s,
    u"ARITHABORT"_s, u"XACT_ABORT"_s, u"LANGUAGE"_s, u"TRANSACTION"_s, u"CONCAT_NULL_YIELDS_NULL"_s,
    u"LOCK_TIMEOUT"_s, u"DEADLOCK_PRIORITY"_s, u"TEXTSIZE"_s, u"DATEFIRST"_s,
};
// The type sets are lower case because convert lowers the type's first token before looking it up.
const QSet<QString> integerTypes = {u"int"_s, u"bigint"_s, u"smallint"_s, u"tinyint"_s, u"bit"_s};
const QSet<QString> decimalTypes = {
    u"decimal"_s, u"numeric"_s, u"money"_s, u"smallmoney"_s, u"float"_s, u"real"_s,
};
const QSet<QString> dateTimeTypes = {u"datetime"_s, u"smalldatetime"_s, u"datetime2"_s, u"date"_s};

QString quoteText(const QString &text) { return SqliteTokenStream::quoteText(text); }
QString schemaSql(const QString &schema) { return SqliteTokenStream::schemaSql(schema); }

// The strftime pattern of a Convert style to text; empty when not known.
QString styleFormat(int style)
{
    // For example, Convert(varchar, d, 103) becomes strftime('%d/%m/%Y', d); style 121 keeps
    // fractional seconds through %f.
    switch (style) {
    case 103: return u"%d/%m/%Y"_s;
    case 104: return u"%d.%m.%Y"_s;
    case 108: return u"%H:%M:%S"_s;
    case 112: return u"%Y%m%d"_s;
    case 120: return u"%Y-%m-%d %H:%M:%S"_s;
    case 121: return u"%Y-%m-%d %H:%M:%f"_s;
    case 23: return u"%Y-%m-%d"_s;
    default: return QString();
    }
}

// One Translator serves one batch: the token stream, the table translator and the DATEFORMAT order
// live exactly as long as it does.
class Translator {
public:
    // m_tables gets callbacks into this object, so default expressions and object names inside
    // table statements are translated the same way as elsewhere. The declaration order builds m_t
    // before m_tables uses it.
    Translator(const QString &batch, const TsqlDialect::Catalog &catalog)
        : m_t(batch), m_catalog(catalog),
          m_tables(m_t, [this](int begin, int end) { return expression(begin, end, false); },
                   [this](int at, int end) { return objectName(at, end); })
    {
    }

    QList<Step> translate()
    {
        int i = 0;
        // The top level is not a block, so an END there is reported as a syntax error rather than
        // closing anything.
        return parseList(i, m_t.size(), false);
    }

private:
    // Unset until a SET DATEFORMAT is seen. Other covers any order besides DMY and MDY, and
    // literal then leaves strings untouched.
    enum class DateOrder { Unset, DayFirst, MonthFirst, Other };

    using Range = SqliteTokenStream::Range;

    int skipBlank(int i, int end) const { return m_t.skipBlank(i, end); }
    bool wordAt(int i, int end, QStringView word) const { return m_t.wordAt(i, end, word); }
    bool symbolAt(int i, int end, QChar c) const { return m_t.symbolAt(i, end, c); }
    QString upperWord(int i) const { return m_t.upperWord(i); }
    QString nameSql(int i) const { return m_t.nameSql(i); }

    // ---- structure ---------------------------------------------------------

    QList<Step> parseList(int &i, int end, bool block)
    {
        QList<Step> steps;
        for (;;) {
            i = skipBlank(i, end);
            // Any run of ';' between statements is skipped, so empty statements add no step.
            while (symbolAt(i, end, u';'))
                i = skipBlank(i + 1, end);
            if (i >= end)
                break;
            // Inside a block, END is consumed and ends this list, leaving i just past it for the
            // caller.
            if (block && m_t[i].isWord(u"END")) {
                ++i;
                break;
            }
            if (m_t[i].isWord(u"IF")) {
                steps += parseIf(i, end);
            } else if (m_t[i].isWord(u"END") || m_t[i].isWord(u"ELSE")) {
                // An END or ELSE that closes nothing becomes a single Fail step in the server's
                // wording, and the rest of the batch is abandoned.
                steps.append({Step::Kind::Fail, u"Incorrect syntax near '%1'."_s.arg(m_t[i].text)});
                i = end;
            } else if (isBlockBegin(i, end)) {
                // A block adds no step of its own; its statements join this list in place.
                ++i;
                steps += parseList(i, end, true);
            } else {
                const int e = statementEnd(i, end);
                statement(i, e, steps);
                i = e;
            }
        }
        return steps;
    }

    // BEGIN TRAN and BEGIN TRANSACTION are statements, not blocks; statement then emits a bare
    // BEGIN for them.
    bool isBlockBegin(int i, int end) const
    {
        if (!m_t[i].isWord(u"BEGIN"))
            return false;
        const int k = skipBlank(i + 1, end);
        return !(wordAt(k, end, u"TRAN") || wordAt(k, end, u"TRANSACTION"));
    }

    // The branch after IF's condition or after ELSE: a block or one statement.
    QList<Step> parseBranch(int &i, int end)
    {
        i = skipBlank(i, end);
        if (i >= end)
            return {};
        if (isBlockBegin(i, end)) {
            ++i;
            return parseList(i, end, true);
        }
        // A nested IF as a branch is parsed whole, so the nearest IF takes a following ELSE.
        if (m_t[i].isWord(u"IF"))
            return parseIf(i, end);
        QList<Step> steps;
        const int e = statementEnd(i, end);
        statement(i, e, steps);
        i = e;
        return steps;
    }

    QList<Step> parseIf(int &i, int end)
    {
        const int conditionBegin = i + 1;
        int conditionEnd = conditionBegin;
        // The condition runs to the first statement word outside parentheses. A group is stepped
        // over whole, so in IF EXISTS (SELECT ...) the SELECT stays inside the condition.
        while (conditionEnd < end) {
            const SqlToken &t = m_t[conditionEnd];
            if (t.isSymbol(u'(')) {
                conditionEnd = m_t.pastGroup(conditionEnd);
                continue;
            }
            if (t.kind == Kind::Word && statementHeads.contains(t.text.toUpper()))
                break;
            ++conditionEnd;
        }
        const QString condition = expression(conditionBegin, conditionEnd, false);
        i = conditionEnd;
        const QList<Step> thenSteps = parseBranch(i, end);
        // Semicolons before ELSE are looked past with k. When there is no ELSE, i stays after the
        // branch and parseList skips them itself.
        int k = skipBlank(i, end);
        while (symbolAt(k, end, u';'))
            k = skipBlank(k + 1, end);
        QList<Step> elseSteps;
        const bool hasElse = wordAt(k, end, u"ELSE");
        if (hasElse) {
            i = k + 1;
            elseSteps = parseBranch(i, end);
        }
        QList<Step> steps;
        // coalesce turns an unknown (NULL) condition into 0. The Test counts the THEN steps plus
        // the Skip that hops over ELSE; for example, IF c SELECT 1 ELSE SELECT 2 gives Test 2,
        // Run, Skip 1, Run.
        steps.append({Step::Kind::Test, u"SELECT coalesce((%1), 0)"_s.arg(condition.trimmed()),
                      int(thenSteps.size()) + (hasElse ? 1 : 0)});
        steps += thenSteps;
        if (hasElse) {
            steps.append({Step::Kind::Skip, QString(), int(elseSteps.size())});
            steps += elseSteps;
        }
        return steps;
    }

    // The token that ends the statement starting at `head`: a ';', the END
    // or ELSE of an enclosing block, or the first word of the next statement.
    int statementEnd(int head, int end) const
    {
        const QString headWord = upperWord(head);
        int caseDepth = 0;
        bool sawValues = false;
        QString previous = headWord;
        // The scan starts after the head, so the statement's own first word never ends it.
        for (int j = head + 1; j < end; ++j) {
            const SqlToken &t = m_t[j];
            if (t.isBlank())
                continue;
            if (t.isSymbol(u'(')) {
                // A parenthesised group is jumped over whole, so a subquery's SELECT never ends
                // the outer statement. An unmatched '(' gives size(), and the statement then runs
                // to end.
                j = m_t.match(j);
                if (j >= end)
                    return end;
                // Once a group has been passed, the word before it no longer counts as the
                // previous word.
                previous.clear();
                continue;
            }
            if (t.isSymbol(u';'))
                return j;
            const QString word = upperWord(j);
            // CASE ... END pairs are counted, so a CASE's own END and ELSE stay inside the
            // statement. At depth zero they belong to an enclosing block or IF.
            if (word == u"CASE") {
                ++caseDepth;
            } else if (word == u"END") {
                if (caseDepth == 0)
                    return j;
                --caseDepth;
            } else if (word == u"ELSE" && caseDepth == 0) {
                return j;
            } else if (word == u"VALUES") {
                sawValues = true;
            } else if (caseDepth == 0 && startsStatement(word, headWord, previous, sawValues)) {
                return j;
            }
            previous = word;
        }
        return end;
    }

    // A statement word right after a continuing word (UNION SELECT, ON DELETE) never splits. SET
    // starts a statement except in an UPDATE or after ON DELETE / ON UPDATE. SELECT continues
    // INSERT ... SELECT and a WITH query, but after INSERT ... VALUES (1) a SELECT starts the next
    // statement.
    static bool startsStatement(const QString &word, const QString &head, const QString &previous, bool sawValues)
    {
        if (!statementHeads.contains(word) || continuingWords.contains(previous))
            return false;
        if (word == u"SET")
            return head != u"UPDATE" && previous != u"DELETE" && previous != u"UPDATE";
        if (word == u"SELECT")
            return !(head == u"INSERT" && !sawValues) && head != u"WITH";
        return true;
    }

    // ---- statements --------------------------------------------------------

    void statement(int begin, int end, QList<Step> &out)
    {
        const QString head = upperWord(begin);
        const int k = skipBlank(begin + 1, end);
        const QString second = k < end ? upperWord(k) : QString();
        if (head == u"SET") {
            // SET DATEFORMAT emits no step. It changes how later string literals and Convert date
            // literals in this batch are read; an order other than DMY or MDY turns that reading
            // off.
            if (second == u"DATEFORMAT") {
                const QString order = upperWord(skipBlank(k + 1, end));
                m_order = order == u"DMY" ? DateOrder::DayFirst
                        : order == u"MDY" ? DateOrder::MonthFirst
                                          : DateOrder::Other;
                return;
            }
            // Session options from the ignored set are dropped with no step; other SET statements
            // fall through to the generic translation.
            if (ignoredSetOptions.contains(second))
                return;
        } else if (head == u"CREATE" && second == u"TABLE") {
            // When createTable declines, the statement falls through to the generic translation
            // below; createIndex always takes its statement.
            if (m_tables.createTable(k + 1, end, out))
                return;
        } else if (head == u"CREATE" && (second == u"INDEX" || second == u"UNIQUE" || second == u"CLUSTERED"
                                         || second == u"NONCLUSTERED")) {
            m_tables.createIndex(k, end, out);
            return;
        } else if (head == u"ALTER" && second == u"TABLE") {
            if (m_tables.alterTableAdd(k + 1, end, out))
                return;
        } else if (head == u"BEGIN" || head == u"COMMIT" || head == u"ROLLBACK") {
            // Only the head word is emitted, so BEGIN TRAN name and COMMIT TRANSACTION become a
            // bare BEGIN and COMMIT.
            out.append({Step::Kind::Run, head});
            return;
        }
        // Anything else becomes one Run step with its translated text; a statement that translates
        // to blanks adds no step.
        const QString sql = expression(begin, end, true).trimmed();
        if (!sql.isEmpty())
            out.append({Step::Kind::Run, sql});
    }

    // ---- names ---------------------------------------------------------------

    QString schemaOf(const SqlToken &database) const
    {
        const QString name = database.value();
        // The current database maps to SQLite's main schema. Another known database keeps the
        // catalogue's spelling; an unknown one keeps its spelling as written.
        if (name.compare(m_catalog.currentDatabase, Qt::CaseInsensitive) == 0)
            return u"main"_s;
        for (const QString &known : m_catalog.databases) {
            if (known.compare(name, Qt::CaseInsensitive) == 0)
                return known;
        }
        return name;
    }

    bool isNameAt(int i, int end) const { return m_t.nameAt(i, end); }

    // Reads db..name, db.dbo.name, dbo.name or name at `i`.
    SqlObjectName objectName(int i, int end) const
    {
        SqlObjectName n{u"main"_s, false};
        if (!isNameAt(i, end))
            return n;
        // Only db..name and db.dbo.name carry a schema and count as qualified. For example,
        // Vendas..Itens names the token at i + 3 and continues at i + 4, while dbo.Itens and a
        // bare name stay in main unqualified.
        if (symbolAt(i + 1, end, u'.') && symbolAt(i + 2, end, u'.') && isNameAt(i + 3, end)) {
            n = {schemaOf(m_t[i]), true, i + 3, i + 4};
        } else if (symbolAt(i + 1, end, u'.') && i + 2 < end && m_t[i + 2].isWord(u"dbo")
                   && symbolAt(i + 3, end, u'.') && isNameAt(i + 4, end)) {
            n = {schemaOf(m_t[i]), true, i + 4, i + 5};
        } else if (m_t[i].isWord(u"dbo") && symbolAt(i + 1, end, u'.') && isNameAt(i + 2, end)) {
            n = {u"main"_s, false, i + 2, i + 3};
        } else {
            n = {u"main"_s, false, i, i + 1};
        }
        return n;
    }

    // The catalogue views a statement may read; empty when `name` is none.
    // An object's id is its row in the database's schema table.
    QString catalogView(const QString &name, const QString &schema) const
    {
        // Ids are sqlite_master rowids in every view, so sysobjects.id, syscolumns.id and
        // sysindexes.id join on one another and match OBJECT_ID. COLLATE NOCASE keeps name
        // comparisons case-insensitive, and SQLite's own sqlite_ tables are hidden.
        const QString s = schemaSql(schema);
        if (name.compare(u"sysobjects", Qt::CaseInsensitive) == 0) {
            const QString kind = u"CASE type WHEN 'table' THEN 'U' WHEN 'view' THEN 'V' ELSE 'TR' END COLLATE NOCASE"_s;
            return u"(SELECT name COLLATE NOCASE AS name, rowid AS id, %1 AS xtype, %1 AS type"
                   " FROM %2.sqlite_master WHERE type IN ('table','view','trigger')"
                   " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\')"_s.arg(kind, s);
        }
        if (name.compare(u"syscolumns", Qt::CaseInsensitive) == 0) {
            // colid is cid + 1 so that column numbers start at 1.
            return u"(SELECT m.rowid AS id, p.name COLLATE NOCASE AS name, p.cid + 1 AS colid,"
                   " p.type AS type FROM %1.sqlite_master AS m JOIN pragma_table_info(m.name, %2) AS p"
                   " WHERE m.type IN ('table','view'))"_s.arg(s, quoteText(schema));
        }
        if (name.compare(u"sysindexes", Qt::CaseInsensitive) == 0) {
            return u"(SELECT i.name COLLATE NOCASE AS name, t.rowid AS id FROM %1.sqlite_master AS i"
                   " JOIN %1.sqlite_master AS t ON t.type = 'table' AND t.name = i.tbl_name"
                   " WHERE i.type = 'index')"_s.arg(s);
        }
        return QString();
    }

    // OBJECT_ID('[db.[dbo].]name'[, 'U' | 'V' | 'TR']): the object's id or NULL.
    QString objectId(int open, int close) const
    {
        const QList<Range> args = m_t.splitCommas(open + 1, close);
        QStringList literals;
        for (const Range &arg : args) {
            const int k = skipBlank(arg.begin, arg.end);
            // Each argument must be a lone string literal. Otherwise the result is empty, and
            // functionCall leaves OBJECT_ID to be written as it stands.
            if (k >= arg.end || m_t[k].kind != Kind::String || skipBlank(k + 1, arg.end) != arg.end)
                return QString();
            literals.append(m_t[k].value());
        }
        if (literals.isEmpty() || literals.size() > 2)
            return QString();
        // For example, 'Vendas.[dbo].[Itens]' splits into Vendas, dbo and Itens with the brackets
        // removed. Only three or more parts name a database, and the last part is always the
        // object.
        QStringList parts = literals[0].split(u'.');
        for (QString &part : parts) {
            if (part.startsWith(u'[') && part.endsWith(u']'))
                part = part.mid(1, part.size() - 2);
        }
        QString schema = u"main"_s;
        if (parts.size() >= 3)
            schema = schemaOf(SqlToken{Kind::Word, parts.first()});
        const QString type = literals.value(1).trimmed().toUpper();
        // A missing or unknown type searches tables, views and triggers together.
        const QString types = type == u"U" ? u"'table'"_s
                            : type == u"V" ? u"'view'"_s
                            : type == u"TR" ? u"'trigger'"_s
                                            : u"'table','view','trigger'"_s;
        return u"(SELECT rowid FROM %1.sqlite_master WHERE name = %2 COLLATE NOCASE AND type IN (%3))"_s.arg(
            schemaSql(schema), quoteText(parts.last()), types);
    }

    QString databasesView() const
    {
        // database_id is the one-based position in the catalogue's list; with no list, the current
        // database alone is row 1.
        QStringList names = m_catalog.databases;
        if (names.isEmpty())
            names.append(m_catalog.currentDatabase);
        QStringList rows;
        for (int i = 0; i < names.size(); ++i)
            rows.append(u"(%1, %2)"_s.arg(quoteText(names[i])).arg(i + 1));
        return u"(SELECT column1 COLLATE NOCASE AS name, column2 AS database_id FROM (VALUES %1))"_s.arg(
            rows.join(u", "_s));
    }

    // ---- expressions ---------------------------------------------------------

    QString literal(const SqlToken &t) const
    {
        // After DMY or MDY, a string that reads as a slashed date is rewritten in storage form;
        // any other string passes through unchanged.
        if (m_order == DateOrder::DayFirst || m_order == DateOrder::MonthFirst) {
            if (const auto value = SqliteDateTime::fromSlashed(t.value(), m_order == DateOrder::DayFirst))
                return quoteText(SqliteDateTime::toStorage(*value));
        }
        // A literal that does not start with a quote loses its first character, so a prefixed
        // literal such as N'abc' becomes 'abc'.
        return t.text.startsWith(u'\'') ? t.text : t.text.mid(1);
    }

    // Translates the tokens of [begin, end). At the statement level an
    // OUTPUT clause becomes the RETURNING clause at the end.
    QString expression(int begin, int end, bool statementLevel)
    {
        QString out;
        int depth = 0;
        // Each TOP waits here with the parenthesis depth of its SELECT, until the ')' that closes
        // that depth or the end of the range. It is then written as LIMIT.
        QList<std::pair<int, QString>> limits;
        QString returning;
        // The first non-blank word decides whether OUTPUT may become RETURNING; only INSERT,
        // UPDATE and DELETE at statement level qualify.
        const QString head = upperWord(skipBlank(begin, end) < end ? skipBlank(begin, end) : begin);
        const bool dml = statementLevel && (head == u"INSERT" || head == u"UPDATE" || head == u"DELETE");
        // Pending limits are written innermost first, for every limit at or deeper than level.
        auto closeLimits = [&](int level) {
            while (!limits.isEmpty() && limits.last().first >= level)
                out += u" LIMIT "_s + limits.takeLast().second;
        };

        for (int i = begin; i < end; ++i) {
            const SqlToken &t = m_t[i];
            switch (t.kind) {
            case Kind::Space:
                out += t.text;
                continue;
            case Kind::Comment:
                // A comment becomes one space, so the tokens on either side stay apart.
                out += u' ';
                continue;
            case Kind::String:
                out += literal(t);
                continue;
            case Kind::Number:
                // A hexadecimal number becomes a blob literal, so 0x1F is written as X'1F'.
                out += t.text.startsWith(u"0x", Qt::CaseInsensitive) ? u"X'"_s + t.text.mid(2) + u'\'' : t.text;
                continue;
            case Kind::Symbol:
                if (t.isSymbol(u'(')) {
                    ++depth;
                } else if (t.isSymbol(u')')) {
                    // Limits close before the depth drops: in (SELECT TOP 1 a FROM t), LIMIT 1 is
                    // written before the ')'.
                    closeLimits(depth);
                    --depth;
                }
                out += t.text;
                continue;
            case Kind::Identifier:
            case Kind::Word:
                break;
            }
            // A name right after '.' is always a column or member, so it is never read as a table,
            // function or keyword.
            if (i > begin && m_t[i - 1].isSymbol(u'.')) { // a column after its table's alias
                out += nameSql(i);
                continue;
            }
            // Qualified names come before bare identifiers and functions, so db..name and dbo.name
            // are recognised at their first token.
            if (const int next = qualifiedName(i, end, out); next > 0) {
                i = next - 1;
                continue;
            }
            if (t.kind == Kind::Identifier) {
                out += nameSql(i);
                continue;
            }
            if (const int next = functionCall(i, end, out); next > 0) {
                i = next - 1;
                continue;
            }
            const QString word = t.text.toUpper();
            if (word == u"SELECT") {
                out += t.text;
                int k = skipBlank(i + 1, end);
                if (wordAt(k, end, u"DISTINCT") || wordAt(k, end, u"ALL")) {
                    // DISTINCT or ALL is copied with its spacing so that TOP can still be found
                    // after it.
                    out += m_t.rawText(i + 1, k + 1);
                    i = k;
                    k = skipBlank(k + 1, end);
                }
                // For example, SELECT TOP 5 a FROM t becomes SELECT a FROM t LIMIT 5, and TOP
                // (expr) keeps its parentheses. With PERCENT or an unreadable count, i is not
                // moved, so TOP is written as it stands.
                if (wordAt(k, end, u"TOP")) {
                    int n = skipBlank(k + 1, end);
                    QString count;
                    if (n < end && m_t[n].kind == Kind::Number) {
                        count = m_t[n].text;
                        ++n;
                    } else if (symbolAt(n, end, u'(')) {
                        count = u'(' + expression(n + 1, std::min(m_t.match(n), end), false) + u')';
                        n = m_t.pastGroup(n);
                    }
                    if (!count.isEmpty() && !wordAt(skipBlank(n, end), end, u"PERCENT")) {
                        limits.append({depth, count});
                        i = n - 1;
                    }
                }
                continue;
            }
            // OUTPUT is moved only at the top level of a DML statement; the clause is removed here
            // and added back at the end as RETURNING.
            if (word == u"OUTPUT" && dml && depth == 0) {
                i = outputClause(i + 1, end, returning) - 1;
                continue;
            }
            if (word == u"CURRENT_TIMESTAMP") {
                out += QLatin1String(SqliteDateTime::nowExpression);
                continue;
            }
            if (word == u"@@IDENTITY") {
                out += u"last_insert_rowid()"_s;
                continue;
            }
            // A bare sysobjects, syscolumns or sysindexes is read from the main schema.
            if (const QString view = catalogView(t.text, u"main"_s); !view.isEmpty()) {
                out += view;
                continue;
            }
            out += t.text;
        }
        // Limits still pending at the end close here, before any RETURNING is appended.
        closeLimits(0);
        return out + returning;
    }

    // db..name and friends at `i`: writes the translation and returns the
    // index after it, or 0 when `i` starts no qualified name.
    int qualifiedName(int i, int end, QString &out) const
    {
        // sys.databases and sys.indexes are replaced by views built from the catalogue and from
        // main's schema table.
        if (m_t[i].isWord(u"sys") && symbolAt(i + 1, end, u'.') && i + 2 < end && m_t[i + 2].isWord(u"databases")) {
            out += databasesView();
            return i + 3;
        }
        if (m_t[i].isWord(u"sys") && symbolAt(i + 1, end, u'.') && i + 2 < end && m_t[i + 2].isWord(u"indexes")) {
            // An index's object_id is its table's id, as OBJECT_ID gives it.
            out += u"(SELECT i.name COLLATE NOCASE AS name, t.rowid AS object_id FROM main.sqlite_master AS i"
                   " JOIN main.sqlite_master AS t ON t.type = 'table' AND t.name = i.tbl_name"
                   " WHERE i.type = 'index')"_s;
            return i + 3;
        }
        if (!symbolAt(i + 1, end, u'.'))
            return 0;
        const SqlObjectName n = objectName(i, end);
        // For shapes such as alias.column, objectName gives back the bare token at i. Returning 0
        // lets expression write it as a plain name, and the column after the '.' follows on its
        // own.
        if (!n.qualified && n.name == i)
            return 0;
        const QString view = catalogView(m_t[n.name].value(), n.schema);
        if (!view.isEmpty())
            out += view;
        else
            out += (n.qualified ? schemaSql(n.schema) + u'.' : QString()) + nameSql(n.name);
        return n.after;
    }

    // The OUTPUT list from `i`: its columns without their Inserted. or
    // Deleted. prefix become `returning`. Returns where the list ends.
    int outputClause(int i, int end, QString &returning)
    {
        static const QSet<QString> stops = {u"VALUES"_s, u"SELECT"_s, u"DEFAULT"_s, u"WHERE"_s,
                                            u"FROM"_s, u"INTO"_s};
        // The list ends at the first clause word outside parentheses. For example, INSERT INTO t
        // (a) OUTPUT Inserted.id VALUES (1) ends the list at VALUES and gives RETURNING id.
        int stop = i;
        while (stop < end && !(m_t[stop].kind == Kind::Word && stops.contains(m_t[stop].text.toUpper()))) {
            if (m_t[stop].isSymbol(u'('))
                stop = m_t.pastGroup(stop) - 1;
            ++stop;
        }
        QString list;
        for (int k = i; k < stop; ++k) {
            // The prefix and its '.' are skipped together, leaving only the column.
            if ((m_t[k].isWord(u"inserted") || m_t[k].isWord(u"deleted")) && symbolAt(k + 1, stop, u'.')) {
                ++k;
                continue;
            }
            list += m_t[k].isBlank() ? u" "_s : m_t[k].kind == Kind::Identifier ? nameSql(k) : m_t[k].text;
        }
        // simplified collapses the spaces around the list and inside it.
        returning = u" RETURNING "_s + list.simplified();
        return stop;
    }

    // A function of the server's dialect at `i`: writes its translation and
    // returns the index after it, or 0 when `i` is no such call.
    int functionCall(int i, int end, QString &out)
    {
        // A call needs '(' after its name, with the matching ')' inside the range; otherwise the
        // word is not treated as a call.
        const int open = skipBlank(i + 1, end);
        if (!symbolAt(open, end, u'('))
            return 0;
        const int close = m_t.match(open);
        if (close >= end)
            return 0;
        const QString name = m_t[i].text.toUpper();
        if (name == u"GETDATE" || name == u"SYSDATETIME") {
            out += QLatin1String(SqliteDateTime::nowExpression);
            return close + 1;
        }
        if (name == u"GETUTCDATE" || name == u"SYSUTCDATETIME") {
            out += u"strftime('%Y-%m-%d %H:%M:%f','now')"_s;
            return close + 1;
        }
        if (name == u"SCOPE_IDENTITY") {
            out += u"last_insert_rowid()"_s;
            return close + 1;
        }
        if (name == u"ISNULL" || name == u"LEN" || name == u"FORMAT") {
            out += name == u"ISNULL" ? u"ifnull"_s : name == u"LEN" ? u"length"_s
                                                                   : QLatin1String(TsqlDialect::formatFunction);
            // Only the name is replaced and i + 1 returned, so expression translates the argument
            // list afterwards as ordinary tokens.
            return i + 1;
        }
        if (name == u"SERVERPROPERTY") {
            const int arg = skipBlank(open + 1, close);
            const QString property = arg < close ? m_t[arg].value() : QString();
            static const QSet<QString> hostProperties = {u"COMPUTERNAMEPHYSICALNETBIOS"_s, u"MACHINENAME"_s,
                                                         u"SERVERNAME"_s};
            // The host-name properties give the catalogue's host name as text; every other
            // property gives NULL.
            out += hostProperties.contains(property.toUpper()) ? quoteText(m_catalog.hostName) : u"NULL"_s;
            return close + 1;
        }
        if (name == u"OBJECT_ID") {
            const QString id = objectId(open, close);
            // An OBJECT_ID whose arguments are not understood returns 0 and is written unchanged.
            if (id.isEmpty())
                return 0;
            out += id;
            return close + 1;
        }
        if (name == u"CONVERT")
            return convert(open, close, end, out);
        return 0;
    }

    int convert(int open, int close, int end, QString &out)
    {
        const QList<Range> args = m_t.splitCommas(open + 1, close);
        // With fewer than two arguments, Convert is left as written.
        if (args.size() < 2)
            return 0;
        const int typeToken = skipBlank(args[0].begin, args[0].end);
        if (typeToken >= args[0].end)
            return 0;
        // Only the type's first token is looked up, so varchar(20) counts as varchar. A style that
        // is not a number reads as 0, which has no format.
        const QString type = m_t[typeToken].value().toLower();
        int style = -1;
        if (args.size() > 2) {
            const int s = skipBlank(args[2].begin, args[2].end);
            style = s < args[2].end ? m_t[s].text.toInt() : -1;
        }
        const QString value = expression(args[1].begin, args[1].end, false).trimmed();

        if (SqliteTableTranslator::isTextType(type)) {
            // The day test: Convert(Varchar, col, 103) = 'dd/mm/yyyy'.
            const int op = skipBlank(close + 1, end);
            const int lit = skipBlank(op + 1, end);
            // Convert(varchar, col, 103) = 'dd/mm/yyyy' becomes a half-open range from that day to
            // the next, matching any time on the day. The '=' and the literal are consumed; a '=='
            // is left alone.
            if (style == 103 && symbolAt(op, end, u'=') && lit < end && m_t[lit].kind == Kind::String
                && !symbolAt(op + 1, end, u'=')) {
                if (const auto day = SqliteDateTime::fromStyle103(m_t[lit].value())) {
                    out += u"(%1 >= '%2' AND %1 < '%3')"_s.arg(value, day->toString(Qt::ISODate),
                                                                 day->addDays(1).toString(Qt::ISODate));
                    return lit + 1;
                }
            }
            const QString format = styleFormat(style);
            // A known style formats the value with strftime; any other style casts it to text.
            out += format.isEmpty() ? u"CAST(%1 AS TEXT)"_s.arg(value)
                                    : u"strftime('%1', %2)"_s.arg(format, value);
        } else if (integerTypes.contains(type)) {
            out += u"CAST(%1 AS INTEGER)"_s.arg(value);
        } else if (decimalTypes.contains(type)) {
            out += u"CAST(%1 AS REAL)"_s.arg(value);
        } else if (dateTimeTypes.contains(type)) {
            const bool day = type == u"date";
            const int only = skipBlank(args[1].begin, args[1].end);
            std::optional<QDateTime> parsed;
            const bool onlyLiteral = only < args[1].end && m_t[only].kind == Kind::String
                                     && skipBlank(only + 1, args[1].end) == args[1].end;
            if (onlyLiteral) {
                const QString text = m_t[only].value();
                // Without a style, a literal reads day first unless SET DATEFORMAT MDY came
                // earlier. Styles 103 and 104 are always read day first.
                const bool dayFirst = style == 103 || style == 104 || (style < 0 && m_order != DateOrder::MonthFirst);
                parsed = SqliteDateTime::fromSlashed(text, dayFirst);
                // A literal already in storage form is accepted when it does not read as a slashed
                // date.
                if (!parsed && SqliteDateTime::fromStorage(text).isValid())
                    parsed = SqliteDateTime::fromStorage(text);
            }
            if (parsed) {
                // A date literal keeps only its date part; a datetime literal keeps its time as
                // well.
                out += quoteText(day ? SqliteDateTime::toStorage(parsed->date()) : SqliteDateTime::toStorage(*parsed));
            } else {
                // A value that is not a single literal is normalised at run time; for date, the
                // time is set to midnight.
                out += u"strftime('%1', %2)"_s.arg(day ? u"%Y-%m-%d 00:00:00.000"_s : u"%Y-%m-%d %H:%M:%f"_s,
                                                     value);
            }
        } else {
            // Any other type is cast using the type exactly as written, length included.
            out += u"CAST(%1 AS %2)"_s.arg(value, m_t.rawText(args[0].begin, args[0].end).trimmed());
        }
        return close + 1;
    }

    SqliteTokenStream m_t;
    const TsqlDialect::Catalog &m_catalog;
    SqliteTableTranslator m_tables;
    // m_order persists from one statement to the next for the rest of the batch.
    DateOrder m_order = DateOrder::Unset;
};

}

QList<Step> TsqlDialect::translate(const QString &batch, const Catalog &catalog)
{
    // Each call makes a fresh Translator, so a DATEFORMAT set in one batch never affects another.
    return Translator(batch, catalog).translate();
}
