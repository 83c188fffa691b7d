#include "ReadOnlyStatement.h"

#include "SqliteDialectTokenizer.h"

#include <QSet>

using namespace Qt::StringLiterals;

const QString ReadOnlyStatement::refusal = u"a consulta do relatório só pode ler dados"_s;

namespace {
// Upper case. Words that change data or schema, run other code, reach
// other servers, or end the transaction the read runs in.
const QSet<QString> refusedWords = {
    u"INTO"_s,     u"EXEC"_s,        u"EXECUTE"_s,      u"INSERT"_s,       u"UPDATE"_s,     u"DELETE"_s,
    u"MERGE"_s,    u"TRUNCATE"_s,    u"DROP"_s,         u"CREATE"_s,       u"ALTER"_s,      u"GRANT"_s,
    u"REVOKE"_s,   u"DENY"_s,        u"DECLARE"_s,      u"SET"_s,          u"BEGIN"_s,      u"COMMIT"_s,
    u"ROLLBACK"_s, u"SAVE"_s,        u"USE"_s,          u"BACKUP"_s,       u"RESTORE"_s,    u"DBCC"_s,
    u"KILL"_s,     u"SHUTDOWN"_s,    u"BULK"_s,         u"RECONFIGURE"_s,  u"OPENQUERY"_s,  u"OPENROWSET"_s,
    u"OPENDATASOURCE"_s, u"WRITETEXT"_s, u"UPDATETEXT"_s, u"WAITFOR"_s,   u"GO"_s,         u"CHECKPOINT"_s,
};
}

bool ReadOnlyStatement::isOneRead(QStringView sql)
{
    const QList<SqlToken> all = tokenizeSql(sql);
    QList<const SqlToken *> tokens;
    for (const SqlToken &token : all)
        if (!token.isBlank())
            tokens.append(&token);

    qsizetype i = 0;
    // "Set DateFormat dmy;" ahead of the read changes how dates are read, nothing else.
    if (tokens.size() >= 4 && tokens[0]->isWord(u"Set") && tokens[1]->isWord(u"DateFormat")
        && tokens[2]->kind == SqlToken::Kind::Word && tokens[3]->isSymbol(u';'))
        i = 4;
    if (i >= tokens.size() || !(tokens[i]->isWord(u"Select") || tokens[i]->isWord(u"With")))
        return false;
    for (; i < tokens.size(); ++i) {
        const SqlToken &token = *tokens[i];
        if (token.isSymbol(u';') && i + 1 < tokens.size())
            return false;
        if (token.kind == SqlToken::Kind::Word && refusedWords.contains(token.text.toUpper()))
            return false;
    }
    return true;
}
