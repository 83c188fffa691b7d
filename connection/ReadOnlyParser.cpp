/*
 * Accepts a token list only when it forms one query of the shape the code allows: an optional SET
 * DATEFORMAT, an optional WITH list of common table expressions, a SELECT with its set operations
 * and order, an optional FOR XML, and nothing after. A recursive-descent Parser moves one cursor,
 * i, over the tokens; each grammar method takes the tokens it recognises, and any mismatch throws
 * ReadOnlyParser::Stop with the index reached. Static word sets decide when a word may be a name,
 * a value, a function or a table hint. The scoped Deeper guard counts nesting and throws Stop past
 * ReadOnlyStatement::maxNesting, so deeply nested input ends with Stop rather than with ever
 * deeper recursion.
 */
#include "ReadOnlyParser.h"

#include "ReadOnlyStatement.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {
// The server's reserved words: never a name unless bracketed or quoted.
const QSet<QString> &reservedWords()
{
    // Built once, on first use, and stored upper-case; every lookup upper-cases the token's text
    // first, so "select" and "Select" both match.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *w :
             {"ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUTHORIZATION", "BACKUP", "BEGIN", "BETWEEN", "BREAK",
              "BROWSE", "BULK", "BY", "CASCADE", "CASE", "CHECK", "CHECKPOINT", "CLOSE", "CLUSTERED", "COALESCE",
              "COLLATE", "COLUMN", "COMMIT", "COMPUTE", "CONSTRAINT", "CONTAINS", "CONTAINSTABLE", "CONTINUE",
              "CONVERT", "CREATE", "CROSS", "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
              "CURRENT_USER", "CURSOR", "DATABASE", "DBCC", "DEALLOCATE", "DECLARE", "DEFAULT", "DELETE", "DENY",
              "DESC", "DISK", "DISTINCT", "DISTRIBUTED", "DOUBLE", "DROP", "DUMP", "ELSE", "END", "ERRLVL", "ESCAPE",
              "EXCEPT", "EXEC", "EXECUTE", "EXISTS", "EXIT", "EXTERNAL", "FETCH", "FILE", "FILLFACTOR", "FOR",
              "FOREIGN", "FREETEXT", "FREETEXTTABLE", "FROM", "FULL", "FUNCTION", "GOTO", "GRANT", "GROUP", "HAVING",
              "HOLDLOCK", "IDENTITY", "IDENTITY_INSERT", "IDENTITYCOL", "IF", "IN", "INDEX", "INNER", "INSERT",
              "INTERSECT", "INTO", "IS", "JOIN", "KEY", "KILL", "LEFT", "LIKE", "LINENO", "LOAD", "MERGE", "NATIONAL",
              "NOCHECK", "NONCLUSTERED", "NOT", "NULL", "NULLIF", "OF", "OFF", "OFFSETS", "ON", "OPEN",
              "OPENDATASOURCE", "OPENQUERY", "OPENROWSET", "OPENXML", "OPTION", "OR", "ORDER", "OUTER", "OVER",
              "PERCENT", "PIVOT", "PLAN", "PRECISION", "PRIMARY", "PRINT", "PROC", "PROCEDURE", "PUBLIC",
              "RAISERROR", "READ", "READTEXT", "RECONFIGURE", "REFERENCES", "REPLICATION", "RESTORE", "RESTRICT",
              "RETURN", "REVERT", "REVOKE", "RIGHT", "ROLLBACK", "ROWCOUNT", "ROWGUIDCOL", "RULE", "SAVE", "SCHEMA",
              "SECURITYAUDIT", "SELECT", "SEMANTICKEYPHRASETABLE", "SEMANTICSIMILARITYDETAILSTABLE",
              "SEMANTICSIMILARITYTABLE", "SESSION_USER", "SET", "SETUSER", "SHUTDOWN", "SOME", "STATISTICS",
              "SYSTEM_USER", "TABLE", "TABLESAMPLE", "TEXTSIZE", "THEN", "TO", "TOP", "TRAN", "TRANSACTION",
              "TRIGGER", "TRUNCATE", "TRY_CONVERT", "TSEQUAL", "UNION", "UNIQUE", "UNPIVOT", "UPDATE", "UPDATETEXT",
              "USE", "USER", "VALUES", "VARYING", "VIEW", "WAITFOR", "WHEN", "WHERE", "WHILE", "WITH", "WITHIN",
              "WRITETEXT",
              // Statements the server begins with a word it does not
              // reserve: never a bare name here either.
              "THROW", "RECEIVE", "SEND", "GET", "MOVE", "ENABLE", "DISABLE", "GO"})
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return words;
}

// Reserved words that are also functions of a read.
const QSet<QString> &reservedFunctions()
{
    // These are also in reservedWords, so isName refuses them; primary admits them only when a '('
    // follows. For example, LEFT(x, 3) is a call, while a bare LEFT is no column.
    static const QSet<QString> words{u"LEFT"_s, u"RIGHT"_s, u"COALESCE"_s, u"NULLIF"_s, u"TRY_CONVERT"_s};
    return words;
}

// Reserved words that are values by themselves.
const QSet<QString> &reservedValues()
{
    // primary takes each of these as a whole value with no parentheses; any other reserved word
    // cannot stand as a value.
    static const QSet<QString> words{u"NULL"_s, u"CURRENT_TIMESTAMP"_s, u"CURRENT_USER"_s, u"SESSION_USER"_s,
                                     u"SYSTEM_USER"_s, u"USER"_s};
    return words;
}

// Table hints of a read; the ones that take write locks have no place.
const QSet<QString> &tableHints()
{
    // Compared upper-case by tableHint; INDEX is the only one that tableHint lets take arguments.
    static const QSet<QString> words{u"NOLOCK"_s,     u"READUNCOMMITTED"_s, u"READCOMMITTED"_s, u"READCOMMITTEDLOCK"_s,
                                     u"READPAST"_s,   u"REPEATABLEREAD"_s,  u"SERIALIZABLE"_s,  u"HOLDLOCK"_s,
                                     u"ROWLOCK"_s,    u"PAGLOCK"_s,         u"TABLOCK"_s,       u"NOWAIT"_s,
                                     u"FORCESEEK"_s,  u"FORCESCAN"_s,       u"NOEXPAND"_s,      u"INDEX"_s};
    return words;
}

// Each bool method takes a token only when it matches and leaves i unchanged otherwise; each
// expect method turns a false into a Stop at the current index.
class Parser {
public:
    explicit Parser(const QList<SqlToken> &tokens) : t(tokens) {}

    void statement()
    {
        // Only DATEFORMAT may follow SET: any other SET statement fails at expectWord.
        if (word(u"SET")) {
            expectWord(u"DATEFORMAT");
            static const QSet<QString> orders{u"DMY"_s, u"MDY"_s, u"YMD"_s, u"YDM"_s, u"MYD"_s, u"DYM"_s};
            // The order must be a plain Word token: a bracketed [dmy] or a quoted string fails.
            if (!(cur().kind == SqlToken::Kind::Word && orders.contains(cur().text.toUpper())))
                fail();
            ++i;
            symbol(u';');
        }
        // Also lets the statement begin with a lone ';'.
        symbol(u';'); // ";With", as many write it
        if (peekWord(u"WITH")) {
            ++i;
            do
                commonTableExpression();
            while (symbol(u','));
        }
        query(true);
        if (word(u"FOR"))
            forXml();
        symbol(u';');
        // Tokens left after the optional final ';', such as a second statement in "SELECT 1;
        // SELECT 2", fail here, so at most one query passes.
        if (i < t.size())
            fail();
    }

private:
    // A reference to the caller's list, which must outlive the parser.
    const QList<SqlToken> &t;
    // May reach t.size(); cur() and ahead() then give the end token.
    qsizetype i = 0;
    int depth = 0;

    // Each scope that holds a Deeper counts one level; the destructor gives the level back when
    // the scope is left by return or by a Stop thrown deeper down.
    struct Deeper {
        Parser &p;
        explicit Deeper(Parser &parser) : p(parser)
        {
            if (++p.depth > ReadOnlyStatement::maxNesting)
                throw ReadOnlyParser::Stop{p.i, QStringLiteral("passa de %1 níveis de parênteses, subconsultas e expressões")
                                    .arg(ReadOnlyStatement::maxNesting)};
        }
        ~Deeper() { --p.depth; }
    };

    const SqlToken &cur() const
    {
        // Past the last token a shared Space token with empty text is returned, so reading ahead
        // never indexes out of range; isName and the kind checks reject it.
        static const SqlToken end{SqlToken::Kind::Space, QString(), false};
        return i < t.size() ? t.at(i) : end;
    }
    const SqlToken &ahead(qsizetype n) const
    {
        static const SqlToken end{SqlToken::Kind::Space, QString(), false};
        return i + n < t.size() ? t.at(i + n) : end;
    }
    // Unlike Deeper's Stop, this one carries an empty message; only the index tells where parsing
    // stopped.
    [[noreturn]] void fail() const { throw ReadOnlyParser::Stop{i, QString()}; }

    bool peekWord(QStringView w) const { return cur().isWord(w); }
    bool word(QStringView w)
    {
        if (!cur().isWord(w))
            return false;
        ++i;
        return true;
    }
    void expectWord(QStringView w)
    {
        if (!word(w))
            fail();
    }
    bool symbol(QChar c)
    {
        if (!cur().isSymbol(c))
            return false;
        ++i;
        return true;
    }
    void expectSymbol(QChar c)
    {
        if (!symbol(c))
            fail();
    }
    static bool reserved(const SqlToken &token)
    {
        // Case-insensitive through toUpper, like every set lookup here.
        return token.kind == SqlToken::Kind::Word && reservedWords().contains(token.text.toUpper());
    }
    // A name the server takes as one: bracketed or quoted, or a word it
    // does not reserve that is no variable or temporary object.
    static bool isName(const SqlToken &token)
    {
        // A bracketed or quoted name passes even when it spells a reserved word, so [Order] is a
        // name; @x and #tmp are not.
        if (token.kind == SqlToken::Kind::Identifier)
            return true;
        return token.kind == SqlToken::Kind::Word && !reserved(token) && !token.text.startsWith(u'@')
            && !token.text.startsWith(u'#');
    }
    bool name()
    {
        if (!isName(cur()))
            return false;
        ++i;
        return true;
    }
    void expectName()
    {
        if (!name())
            fail();
    }
    // a.b.c, with parts left out as in "M7_Real..Movimento"; at most
    // `parts` of them.
    void dottedName(int parts)
    {
        // Trace "M7_Real..Movimento" with parts 3: name, '.' makes count 2, the inner loop takes
        // the second '.' (count 3), then the name. "a.b.c.d" with parts 3 reaches count 4 and
        // fails.
        expectName();
        int count = 1;
        while (cur().isSymbol(u'.')) {
            ++i;
            ++count;
            while (cur().isSymbol(u'.') && count < parts) {
                ++i;
                ++count;
            }
            if (count > parts)
                fail();
            expectName();
        }
    }

    void commonTableExpression()
    {
        // The common table expression's name, then an optional parenthesised column list, then AS
        // and a parenthesised query.
        expectName();
        if (symbol(u'(')) {
            do
                expectName();
            while (symbol(u','));
            expectSymbol(u')');
        }
        expectWord(u"AS");
        expectSymbol(u'(');
        query(true);
        expectSymbol(u')');
    }

    // A query with its set operations and, where allowed, its order.
    void query(bool ordered)
    {
        // One nesting level per query, so subqueries inside subqueries add up toward the limit.
        const Deeper deeper(*this);
        queryTerm();
        for (;;) {
            // UNION may take ALL; EXCEPT and INTERSECT take nothing more. Each operand is a whole
            // queryTerm.
            if (word(u"UNION")) {
                word(u"ALL");
            } else if (!word(u"EXCEPT") && !word(u"INTERSECT")) {
                break;
            }
            queryTerm();
        }
        // ORDER BY, with OFFSET and FETCH allowed, closes only a query that may be ordered; every
        // caller here passes true.
        if (ordered && peekWord(u"ORDER"))
            orderBy(true);
    }

    void queryTerm()
    {
        // A parenthesised query is a term of its own, as in "(SELECT 1) UNION SELECT 2".
        if (symbol(u'(')) {
            query(true);
            expectSymbol(u')');
            return;
        }
        expectWord(u"SELECT");
        if (!word(u"ALL"))
            word(u"DISTINCT");
        // TOP takes a parenthesised expression or a bare number only; any other form, such as TOP
        // @n without parentheses, fails.
        if (word(u"TOP")) {
            if (symbol(u'(')) {
                expression();
                expectSymbol(u')');
            } else if (cur().kind == SqlToken::Kind::Number) {
                ++i;
            } else {
                fail();
            }
            word(u"PERCENT");
            // WITH is taken only together with TIES; any other WITH here is left for the next
            // step.
            if (peekWord(u"WITH") && ahead(1).isWord(u"TIES"))
                i += 2;
        }
        do
            selectItem();
        while (symbol(u','));
        if (word(u"FROM")) {
            do
                tableSource();
            while (symbol(u','));
        }
        if (word(u"WHERE"))
            condition();
        if (word(u"GROUP")) {
            expectWord(u"BY");
            do
                expression();
            while (symbol(u','));
        }
        if (word(u"HAVING"))
            condition();
    }

    void selectItem()
    {
        if (symbol(u'*'))
            return;
        // View.* and db.schema.table.*
        if (isName(cur())) {
            // Looks ahead without moving i over name '.' pairs; for "a.b.*", j moves two tokens at
            // a time to the '*' and i jumps past it. When no '*' ends the chain, i stays put and
            // the item is read as an expression.
            qsizetype j = i;
            while (j + 1 < t.size() && isName(t.at(j)) && t.at(j + 1).isSymbol(u'.'))
                j += 2;
            if (j > i && j < t.size() && t.at(j).isSymbol(u'*')) {
                i = j + 1;
                return;
            }
        }
        // Alias = expression, the server's own form.
        if ((isName(cur()) || cur().kind == SqlToken::Kind::String) && ahead(1).isSymbol(u'=')) {
            i += 2;
            expression();
            return;
        }
        expression();
        alias();
    }

    void alias()
    {
        // After AS, a string or a name must follow; without AS the alias is optional, and a
        // reserved word such as FROM is never taken as one.
        if (word(u"AS")) {
            if (cur().kind == SqlToken::Kind::String)
                ++i;
            else
                expectName();
            return;
        }
        if (!name() && cur().kind == SqlToken::Kind::String)
            ++i;
    }

    // INNER, plain, LEFT, RIGHT and FULL joins recurse into tableSource before their ON, so nested
    // joins like "A JOIN B JOIN C ON x ON y" parse; CROSS JOIN and both APPLY forms take a single
    // primary with no ON.
    void tableSource()
    {
        const Deeper deeper(*this);
        tablePrimary();
        for (;;) {
            if (word(u"CROSS")) {
                if (word(u"JOIN")) {
                    tablePrimary();
                    continue;
                }
                expectWord(u"APPLY");
                tablePrimary();
            } else if (peekWord(u"OUTER") && ahead(1).isWord(u"APPLY")) {
                i += 2;
                tablePrimary();
            } else if (word(u"INNER") || peekWord(u"JOIN")) {
                expectWord(u"JOIN");
                tableSource();
                expectWord(u"ON");
                condition();
            } else if (word(u"LEFT") || word(u"RIGHT") || word(u"FULL")) {
                word(u"OUTER");
                expectWord(u"JOIN");
                tableSource();
                expectWord(u"ON");
                condition();
            } else {
                return;
            }
        }
    }

    void tablePrimary()
    {
        // A parenthesis opening SELECT or another '(' is a derived table and takes an alias;
        // anything else is a parenthesised join that takes none.
        if (symbol(u'(')) {
            const Deeper deeper(*this);
            if (peekWord(u"SELECT") || cur().isSymbol(u'(')) {
                query(true);
                expectSymbol(u')');
                derivedAlias();
            } else {
                tableSource();
                expectSymbol(u')');
            }
            return;
        }
        if (cur().isSymbol(u':')) { // a table-valued parameter has no place; nor has any other ':'
            fail();
        }
        // At most database.schema.table.
        dottedName(3);
        // A table-valued function: its arguments, then an alias with an optional column list.
        if (symbol(u'(')) { // a table-valued function
            arguments();
            derivedAlias();
            return;
        }
        alias();
        // Hints are read only after the alias and only as WITH followed by '('.
        if (peekWord(u"WITH") && ahead(1).isSymbol(u'(')) {
            i += 2;
            do
                tableHint();
            while (symbol(u','));
            expectSymbol(u')');
        }
    }

    void derivedAlias()
    {
        alias();
        if (symbol(u'(')) {
            do
                expectName();
            while (symbol(u','));
            expectSymbol(u')');
        }
    }

    void tableHint()
    {
        if (cur().kind != SqlToken::Kind::Word || !tableHints().contains(cur().text.toUpper()))
            fail();
        const bool index = cur().isWord(u"INDEX");
        ++i;
        // INDEX takes either a parenthesised list or "= value", each value a number or a name.
        if (index) {
            if (symbol(u'(')) {
                do {
                    if (cur().kind == SqlToken::Kind::Number)
                        ++i;
                    else
                        expectName();
                } while (symbol(u','));
                expectSymbol(u')');
            } else {
                expectSymbol(u'=');
                if (cur().kind == SqlToken::Kind::Number)
                    ++i;
                else
                    expectName();
            }
        }
    }

    // withOffset is false inside WITHIN GROUP and OVER, where OFFSET and FETCH are not read. Each
    // key may end in ASC or DESC.
    void orderBy(bool withOffset)
    {
        expectWord(u"ORDER");
        expectWord(u"BY");
        do {
            expression();
            if (!word(u"ASC"))
                word(u"DESC");
        } while (symbol(u','));
        // OFFSET n ROW or ROWS, then optionally FETCH FIRST or NEXT n ROW or ROWS ONLY.
        if (withOffset && word(u"OFFSET")) {
            expression();
            if (!word(u"ROWS"))
                expectWord(u"ROW");
            if (word(u"FETCH")) {
                if (!word(u"FIRST"))
                    expectWord(u"NEXT");
                expression();
                if (!word(u"ROWS"))
                    expectWord(u"ROW");
                expectWord(u"ONLY");
            }
        }
    }

    void forXml()
    {
        expectWord(u"XML");
        // PATH may take one string in parentheses; RAW and AUTO take nothing here.
        if (word(u"PATH")) {
            if (symbol(u'(')) {
                if (cur().kind != SqlToken::Kind::String)
                    fail();
                ++i;
                expectSymbol(u')');
            }
        } else if (!word(u"RAW") && !word(u"AUTO")) {
            fail();
        }
        // After the mode, each comma must lead to ROOT (with an optional string), TYPE or
        // ELEMENTS.
        while (symbol(u',')) {
            if (word(u"ROOT")) {
                if (symbol(u'(')) {
                    if (cur().kind != SqlToken::Kind::String)
                        fail();
                    ++i;
                    expectSymbol(u')');
                }
            } else if (!word(u"TYPE") && !word(u"ELEMENTS")) {
                fail();
            }
        }
    }

    // Search conditions.
    void condition()
    {
        // Precedence from loose to tight: OR, then AND, then NOT, then one predicate.
        const Deeper deeper(*this);
        conjunction();
        while (word(u"OR"))
            conjunction();
    }
    void conjunction()
    {
        negation();
        while (word(u"AND"))
            negation();
    }
    void negation()
    {
        // Each NOT adds a level, so a long chain of NOTs ends at the nesting limit.
        if (word(u"NOT")) {
            const Deeper deeper(*this);
            negation();
            return;
        }
        predicate();
    }
    void predicate()
    {
        if (word(u"EXISTS")) {
            expectSymbol(u'(');
            query(true);
            expectSymbol(u')');
            return;
        }
        // A bare expression with nothing after it is also accepted, as a parenthesised condition
        // or a function value is.
        expression();
        if (comparisonOperator()) {
            // ALL, ANY and SOME must be followed by a parenthesised query.
            if (word(u"ALL") || word(u"ANY") || word(u"SOME")) {
                expectSymbol(u'(');
                query(true);
                expectSymbol(u')');
            } else {
                expression();
            }
            return;
        }
        if (word(u"IS")) {
            word(u"NOT");
            expectWord(u"NULL");
            return;
        }
        // NOT here must lead to BETWEEN, IN or LIKE; any other word after it fails.
        const bool negated = word(u"NOT");
        if (word(u"BETWEEN")) {
            expression();
            expectWord(u"AND");
            expression();
        } else if (word(u"IN")) {
            expectSymbol(u'(');
            if (peekWord(u"SELECT")) {
                query(true);
            } else {
                do
                    expression();
                while (symbol(u','));
            }
            expectSymbol(u')');
        } else if (word(u"LIKE")) {
            expression();
            if (word(u"ESCAPE"))
                expression();
        } else if (negated) {
            fail();
        }
    }
    bool comparisonOperator()
    {
        const SqlToken &a = cur();
        const SqlToken &b = ahead(1);
        if (a.isSymbol(u'=')) {
            ++i;
            return true;
        }
        if (a.isSymbol(u'<') || a.isSymbol(u'>')) {
            // Takes "<", "<=", "<>", ">" or ">=": two tokens when the pair forms one operator,
            // else one.
            i += (b.isSymbol(u'=') || (a.isSymbol(u'<') && b.isSymbol(u'>'))) ? 2 : 1;
            return true;
        }
        // "!=", "!<" and "!>"; a '!' alone is no operator.
        if (a.isSymbol(u'!') && (b.isSymbol(u'=') || b.isSymbol(u'<') || b.isSymbol(u'>'))) {
            i += 2;
            return true;
        }
        return false;
    }

    // Values.
    void expression()
    {
        term();
        // Addition, subtraction and the bitwise operators share one level and chain left to right;
        // term binds * / % tighter.
        while (cur().isSymbol(u'+') || cur().isSymbol(u'-') || cur().isSymbol(u'&') || cur().isSymbol(u'|')
               || cur().isSymbol(u'^')) {
            ++i;
            term();
        }
    }
    void term()
    {
        factor();
        while (cur().isSymbol(u'*') || cur().isSymbol(u'/') || cur().isSymbol(u'%')) {
            ++i;
            factor();
        }
    }
    void factor()
    {
        // Each unary sign adds a level, so "- - - 1" counts three.
        if (cur().isSymbol(u'-') || cur().isSymbol(u'+') || cur().isSymbol(u'~')) {
            ++i;
            const Deeper deeper(*this);
            factor();
            return;
        }
        primary();
        // COLLATE must be followed by a name.
        if (word(u"COLLATE"))
            expectName();
    }
    void primary()
    {
        const SqlToken &token = cur();
        switch (token.kind) {
        case SqlToken::Kind::Number:
        case SqlToken::Kind::String:
            ++i;
            return;
        default:
            break;
        }
        // A ':' must be followed by a name and optionally ". name", as in :Report.Column.
        if (token.isSymbol(u':')) { // a report parameter, or a column of the master view
            ++i;
            expectName();
            if (symbol(u'.'))
                expectName();
            return;
        }
        if (symbol(u'(')) {
            // A parenthesis that does not open a query holds a whole condition, so "(a + 1)" and
            // "(a = b)" both pass.
            if (peekWord(u"SELECT") || peekWord(u"WITH")) {
                query(true);
            } else {
                condition();
            }
            expectSymbol(u')');
            return;
        }
        // A CASE with something before its first WHEN reads that something as the input
        // expression; each WHEN is read as a full condition either way.
        if (word(u"CASE")) {
            const Deeper deeper(*this);
            if (!peekWord(u"WHEN"))
                expression();
            expectWord(u"WHEN");
            do {
                condition();
                expectWord(u"THEN");
                expression();
            } while (word(u"WHEN"));
            if (word(u"ELSE"))
                expression();
            expectWord(u"END");
            return;
        }
        // CAST(expression AS type), with TRY_CAST read the same way.
        if ((peekWord(u"CAST") || peekWord(u"TRY_CAST")) && ahead(1).isSymbol(u'(')) {
            i += 2;
            expression();
            expectWord(u"AS");
            dataType();
            expectSymbol(u')');
            return;
        }
        // CONVERT(type, expression[, style]), with TRY_CONVERT read the same way.
        if ((peekWord(u"CONVERT") || peekWord(u"TRY_CONVERT")) && ahead(1).isSymbol(u'(')) {
            i += 2;
            dataType();
            expectSymbol(u',');
            expression();
            if (symbol(u','))
                expression();
            expectSymbol(u')');
            return;
        }
        if (token.kind == SqlToken::Kind::Word && reservedValues().contains(token.text.toUpper())) {
            ++i;
            return;
        }
        if (token.kind == SqlToken::Kind::Word && reservedFunctions().contains(token.text.toUpper())
            && ahead(1).isSymbol(u'(')) {
            i += 2;
            arguments();
            return;
        }
        // A column (up to server.db.schema.table.column is no table here),
        // or a function (db.schema.name).
        const qsizetype start = i;
        // Up to four parts for a column. A word starting with '@' or '#' fails in expectName, so a
        // variable never passes as a value.
        dottedName(4);
        if (symbol(u'(')) {
            // Parts before the name: at most database and schema.
            int dots = 0;
            // Counts the dots before the '(': "db.schema.f(" has 2 and passes; "srv.db.schema.f("
            // has 3 and fails.
            for (qsizetype k = start; k < i; ++k)
                dots += t.at(k).isSymbol(u'.') ? 1 : 0;
            if (dots > 2)
                fail();
            arguments();
            // WITHIN GROUP holds only ORDER BY; OVER follows it when both are given.
            if (word(u"WITHIN")) {
                expectWord(u"GROUP");
                expectSymbol(u'(');
                orderBy(false);
                expectSymbol(u')');
            }
            if (word(u"OVER"))
                window();
        }
    }
    // After the opening parenthesis, to the closing one.
    void arguments()
    {
        // Accepts "()", "(*)" and an optional DISTINCT or ALL before a list of conditions, so
        // COUNT(*) and COUNT(DISTINCT x) both pass.
        if (symbol(u')'))
            return;
        if (!word(u"DISTINCT"))
            word(u"ALL");
        if (symbol(u'*')) {
            expectSymbol(u')');
            return;
        }
        do
            condition();
        while (symbol(u','));
        expectSymbol(u')');
    }
    void window()
    {
        // PARTITION BY, ORDER BY and the frame are each optional, in that order.
        expectSymbol(u'(');
        if (word(u"PARTITION")) {
            expectWord(u"BY");
            do
                expression();
            while (symbol(u','));
        }
        if (peekWord(u"ORDER"))
            orderBy(false);
        // A frame is one bound or BETWEEN two bounds.
        if (word(u"ROWS") || word(u"RANGE")) {
            if (word(u"BETWEEN")) {
                frameBound();
                expectWord(u"AND");
                frameBound();
            } else {
                frameBound();
            }
        }
        expectSymbol(u')');
    }
    // UNBOUNDED or a number must be followed by PRECEDING or FOLLOWING; CURRENT must be followed
    // by ROW.
    void frameBound()
    {
        if (word(u"UNBOUNDED")) {
            if (!word(u"PRECEDING"))
                expectWord(u"FOLLOWING");
        } else if (word(u"CURRENT")) {
            expectWord(u"ROW");
        } else {
            if (cur().kind != SqlToken::Kind::Number)
                fail();
            ++i;
            if (!word(u"PRECEDING"))
                expectWord(u"FOLLOWING");
        }
    }
    void dataType()
    {
        // A type name with an optional schema, then (MAX), (n) or (p, s), as in decimal(18, 2).
        dottedName(2);
        if (symbol(u'(')) {
            if (!word(u"MAX")) {
                if (cur().kind != SqlToken::Kind::Number)
                    fail();
                ++i;
                if (symbol(u',')) {
                    if (cur().kind != SqlToken::Kind::Number)
                        fail();
                    ++i;
                }
            }
            expectSymbol(u')');
        }
    }
};
}

// Returns normally only when the whole list forms one accepted statement; otherwise the Stop
// thrown while parsing reaches the caller.
void ReadOnlyParser::parse(const QList<SqlToken> &tokens)
{
    Parser parser(tokens);
    parser.statement();
}
