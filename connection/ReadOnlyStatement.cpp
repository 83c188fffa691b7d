/*
 * Judges a statement text in three stages: a length cap, then the tokenizer's output, where a
 * token left open or an unusual blank stops it, then the grammar parser over what remains. Blank
 * and comment tokens are dropped before parsing. A parallel list keeps the text offset of each
 * kept token, so the token index in a parser Stop maps back to an offset and to a line and column.
 * Every refusal fills Verdict.where with a message for the user and Verdict.offset; only success
 * sets read.
 */
#include "ReadOnlyStatement.h"

#include "ReadOnlyParser.h"
#include "SqliteDialectTokenizer.h"

#include <QList>

using namespace Qt::StringLiterals;

const QString ReadOnlyStatement::refusal = u"a consulta do relatório só pode ler dados"_s;

namespace {
// Only these four count as blanks; any other character in a Space token is refused in judge.
bool plainBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Line and column (from 1) of an offset.
QString position(QStringView sql, qsizetype offset)
{
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype k = 0; k < offset && k < sql.size(); ++k) {
        const QChar c = sql.at(k);
        if (c == u'\n' || (c == u'\r' && (k + 1 >= sql.size() || sql.at(k + 1) != u'\n'))) {
            ++line;
            lineStart = k + 1;
        }
    }
    return QStringLiteral("linha %1, coluna %2").arg(line).arg(offset - lineStart + 1);
}

QString shown(const QString &text)
{
    // Collapses runs of whitespace and cuts the token to 30 characters plus an ellipsis, so a long
    // literal stays short in the message.
    QString s = text.simplified();
    return s.size() > 30 ? s.left(30) + u'…' : s;
}
}

QString ReadOnlyStatement::refusalFor(const Verdict &verdict)
{
    // A verdict without a location gives the bare refusal.
    return verdict.where.isEmpty() ? refusal : refusal + u": "_s + verdict.where;
}

ReadOnlyStatement::Verdict ReadOnlyStatement::judge(QStringView sql)
{
    Verdict verdict;
    // The cap is checked before tokenizing, so an oversized text costs nothing more; its offset is
    // the limit itself.
    if (sql.size() > maxCharacters) {
        verdict.where = QStringLiteral("o texto passa do limite de %1 caracteres").arg(maxCharacters);
        verdict.offset = maxCharacters;
        return verdict;
    }
    QList<SqlToken> tokens;
    QList<qsizetype> offsets;
    qsizetype offset = 0;
    // Each token's offset is the summed length of the tokens before it.
    for (SqlToken &token : tokenizeSql(sql)) {
        const qsizetype here = offset;
        offset += token.text.size();
        // A token left open is refused at its start, before any grammar is tried.
        if (token.open) {
            verdict.offset = here;
            verdict.where = QStringLiteral("%1 sem fim (%2)")
                                .arg(token.kind == SqlToken::Kind::String       ? QStringLiteral("texto")
                                         : token.kind == SqlToken::Kind::Comment ? QStringLiteral("comentário")
                                                                                  : QStringLiteral("nome"),
                                     position(sql, here));
            return verdict;
        }
        if (token.kind == SqlToken::Kind::Space || token.kind == SqlToken::Kind::Comment) {
            // Blanks the server may read otherwise, and line breaks other
            // than CR and LF inside a line comment, are not guessed at.
            const bool lineComment = token.kind == SqlToken::Kind::Comment && token.text.startsWith(u"--");
            for (qsizetype k = 0; k < token.text.size(); ++k) {
                const QChar c = token.text.at(k);
                // A Space token may hold only the four plain blanks. In a "--" comment, other
                // whitespace or line and paragraph separators are refused; block comments are not
                // scanned. U+00A0 reads "U+00A0": hex, upper case, padded to four digits.
                const bool odd = token.kind == SqlToken::Kind::Space
                    ? !plainBlank(c)
                    : lineComment && !plainBlank(c) && (c.isSpace() || c.category() == QChar::Separator_Line
                                                    || c.category() == QChar::Separator_Paragraph);
                if (odd) {
                    verdict.offset = here + k;
                    verdict.where = QStringLiteral("espaço ou quebra de linha incomum U+%1 (%2)")
                                        .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'),
                                             position(sql, here + k));
                    return verdict;
                }
            }
            continue;
        }
        // Kept in step with tokens, so index i in both lists names the same token.
        offsets.append(here);
        tokens.append(std::move(token));
    }
    try {
        ReadOnlyParser::parse(tokens);
        verdict.read = true;
    } catch (const ReadOnlyParser::Stop &stop) {
        // A Stop index equal to the token count means the parser ran out of tokens; the offset is
        // then the text's size.
        const bool atEnd = stop.token >= tokens.size();
        verdict.offset = atEnd ? sql.size() : offsets.at(stop.token);
        const QString where = atEnd ? QStringLiteral("no fim do texto")
                                    : QStringLiteral("em \"%1\" (%2)")
                                          .arg(shown(tokens.at(stop.token).text), position(sql, verdict.offset));
        // A Stop without a reason gives only where it stopped; otherwise the reason comes first.
        verdict.where = stop.why.isEmpty() ? QStringLiteral("parou %1").arg(where)
                                           : QStringLiteral("%1, %2").arg(stop.why, where);
    }
    return verdict;
}
