/*
 * Turns a client's batch into one result per statement. splitStatements cuts the batch at
 * top-level semicolons, and runBatch runs each piece on the owned engine and maps its ResultSet to
 * a PeerStatementResult. Columns are typed from the hints or from their values. SET statements
 * that ran are kept in m_sessionOptions across batches and sent again ahead of every later
 * statement. Transaction calls go straight to the engine.
 */
#include "SqlEngineBackend.h"

#include "connection/SqlEngine.h"

#include <QDateTime>
#include <QRegularExpression>

#include <utility>

namespace {
// Reported when the engine's DbError carries no native code (zero).
constexpr int generalError = 50000;

// Skips nulls, and the first value that is not an integer decides the type at once, so only
// all-integer columns reach the range check. Values 7 and 3000000000 give BigInt, 7 and 8 give
// Int, and an all-null or empty column gives NVarChar.
TdsType inferredType(const QList<QVariantList> &rows, int column)
{
    bool anyValue = false;
    bool fitsInt = true;
    for (const QVariantList &row : rows) {
        const QVariant v = row.value(column);
        if (!v.isValid() || v.isNull())
            continue;
        anyValue = true;
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::ULongLong:
        case QMetaType::UInt: {
            const qlonglong n = v.toLongLong();
            fitsInt = fitsInt && n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            return TdsType::Float;
        case QMetaType::Bool:
            return TdsType::Bit;
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            return TdsType::DateTime;
        case QMetaType::QByteArray:
            return TdsType::VarBinaryMax;
        default:
            return TdsType::NVarChar;
        }
    }
    if (!anyValue)
        return TdsType::NVarChar;
    return fitsInt ? TdsType::Int : TdsType::BigInt;
}

// Lets variables (@x) and temp names (#t) read as whole words, so they never match a keyword.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#'; }
}

SqlEngineBackend::SqlEngineBackend(std::unique_ptr<SqlEngine> engine, const ConnectionSettings &settings,
                                   QHash<QString, TdsType> typeHints)
    : m_engine(std::move(engine))
{
    // Keys are lower-cased here and column names at lookup, which makes the hints
    // case-insensitive.
    for (auto it = typeHints.cbegin(); it != typeHints.cend(); ++it)
        m_typeHints.insert(it.key().toLower(), it.value());
    m_engine->open(settings);
}

SqlEngineBackend::~SqlEngineBackend() = default;

QStringList SqlEngineBackend::splitStatements(const QString &batch)
{
    QStringList statements;
    QString current;
    int depth = 0;
    QString previousWord;
    const qsizetype n = batch.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = batch.at(i);
        // Copies a quoted or bracketed run, with its opening character, up to the closing one, so
        // semicolons inside are kept. An unclosed run takes the rest of the batch. Doubling
        // escapes only quotes: in 'it''s' scanning goes on past the second quote, while a bracket
        // ends at its first ']'.
        auto copyUntil = [&](QChar close) {
            current += c;
            for (++i; i < n; ++i) {
                current += batch.at(i);
                if (batch.at(i) == close) {
                    // A doubled closing character stands for itself.
                    if (i + 1 < n && batch.at(i + 1) == close && close != u']') {
                        current += batch.at(++i);
                        continue;
                    }
                    break;
                }
            }
        };
        if (c == u'\'' || c == u'"') {
            copyUntil(c);
        } else if (c == u'[') {
            copyUntil(u']');
        } else if (c == u'-' && i + 1 < n && batch.at(i + 1) == u'-') {
            while (i < n && batch.at(i) != u'\n')
                current += batch.at(i++);
            if (i < n)
                current += batch.at(i);
        } else if (c == u'/' && i + 1 < n && batch.at(i + 1) == u'*') {
            // An unterminated block comment swallows the rest of the batch.
            const qsizetype end = batch.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            current += batch.mid(i, stop - i);
            i = stop - 1;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(batch.at(j)))
                ++j;
            const QString word = batch.mid(i, j - i);
            const QString upper = word.toUpper();
            // depth counts open BEGIN and CASE blocks, and END never takes it below zero. BEGIN
            // TRAN and BEGIN DISTRIBUTED take back their BEGIN's increment, so 'BEGIN TRAN; SELECT
            // 1' still splits in two.
            if (upper == QLatin1String("CASE") || upper == QLatin1String("BEGIN")) {
                ++depth;
            } else if (upper == QLatin1String("END")) {
                depth = qMax(0, depth - 1);
            } else if (previousWord == QLatin1String("BEGIN")
                       && (upper.startsWith(QLatin1String("TRAN")) || upper == QLatin1String("DISTRIBUTED"))) {
                --depth; // BEGIN TRANSACTION has no END
            }
            previousWord = upper;
            current += word;
            i = j - 1;
        } else if (c == u';' && depth == 0) {
            // Empty pieces, as from ';;' or a trailing ';', are dropped.
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

QList<PeerStatementResult> SqlEngineBackend::runBatch(const QString &batch)
{
    QList<PeerStatementResult> results;
    for (const QString &statement : splitStatements(batch)) {
        // SET is recognised only as the first space-separated word, in any case.
        const bool isSet = statement.section(u' ', 0, 0).compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0;
        try {
            QString sent = statement;
            // Remembered options go first, in the order they were first set. After SET
            // LOCK_TIMEOUT 500 has run, 'SELECT 1' reaches the engine as 'SET LOCK_TIMEOUT 500;
            // SELECT 1'. A SET itself is sent alone.
            if (!isSet) {
                QString options;
                for (const auto &option : std::as_const(m_sessionOptions))
                    options += option.second + QStringLiteral("; ");
                sent = options + statement;
            }
            const ResultSet set = m_engine->run(sent);
            // Only a SET that ran without throwing is remembered.
            if (isSet)
                rememberOption(statement);
            PeerStatementResult r;
            // Columns make it a result set, even with zero rows; otherwise the affected-row count
            // is reported.
            if (!set.columns().isEmpty()) {
                for (int c = 0; c < set.columns().size(); ++c) {
                    const QString name = set.columns().at(c);
                    r.columns << PeerColumn{name, m_typeHints.value(name.toLower(), inferredType(set.rows(), c))};
                }
                r.rows = set.rows();
            } else {
                r.rowsAffected = set.rowsAffected();
            }
            results << r;
        } catch (const DbError &e) {
            // Session options (the driver sets TEXTSIZE at login) are the
            // server's business; an engine that has no such option ignores it.
            if (isSet) {
                results << PeerStatementResult();
                continue;
            }
            // Earlier results stay in the list, and later statements never run.
            results << PeerStatementResult::error(e.nativeCode() ? e.nativeCode() : generalError, e.message());
            break;
        }
    }
    return results;
}

void SqlEngineBackend::rememberOption(const QString &setStatement)
{
    // The option is the second word, upper-cased after collapsing whitespace, so 'set  nocount on'
    // is filed under NOCOUNT.
    const QString option = setStatement.simplified().section(u' ', 1, 1).toUpper();
    // A repeated option replaces its earlier statement in place, keeping one entry per option.
    for (auto &known : m_sessionOptions) {
        if (known.first == option) {
            known.second = setStatement;
            return;
        }
    }
    m_sessionOptions.append({option, setStatement});
}

void SqlEngineBackend::beginTransaction() { m_engine->beginTransaction(); }
void SqlEngineBackend::commit() { m_engine->commit(); }
void SqlEngineBackend::rollback() { m_engine->rollback(); }
