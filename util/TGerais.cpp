/*
 * These are database helpers for a SQL Server connection (Conexao) plus a few text helpers. The
 * query helpers build statements from fixed templates with QString::arg, run them through
 * Conexao::query or execute, and read the first row by column name. Each read returns a fixed
 * value such as "-1", "R$ 0,00", false or an empty string when no row comes back. Query errors are
 * raised again as plain AppError with the same message, while missing or wrong arguments show a
 * message through UserDialogs and end with SilentAbort. TrocarOrdenacao swaps an order field
 * between two rows of an EditableQuery and then reopens it.
 */
#include "TGerais.h"

#include "TextOps.h"
#include "connection/Conexao.h"
#include "connection/SqlValues.h"
#include "connection/TDM.h"
#include "util/AppError.h"
#include "util/ErrorNotices.h"
#include "util/UserDialogs.h"

#include <QStringList>

namespace {
// %1 is the aggregate, %2 the field and %3 the table. "Where 1=1" lets a condition be appended as
// " and ..." without checking whether it is the first one.
const QString Retorna_ValorSelect = QStringLiteral(" Select %1(%2) Valor From %3 Where 1=1");
const QString Retorna_ValorCondicao = QStringLiteral(" and %1");
// Set DateFormat dmy runs in the same batch before the select, so date literals in the condition
// are read day first.
const QString Retorna_O_C_NSelect = QStringLiteral(" Set DateFormat dmy;  Select %1 Campo From %2 Where %3");
// The parts are joined with no separator. Slot 1 is filled on each call by Existe_Base, and the
// batch yields one row whose RESULTAO is 'S' or 'N'.
const QStringList Existe_BaseSelect = {
    QStringLiteral(" IF (EXISTS (SELECT name FROM sys.databases Where name = '"),
    QString(), // the name, quotes doubled
    QStringLiteral("')) "),
    QStringLiteral(" BEGIN "),
    QStringLiteral("   SELECT 'S' RESULTAO"),
    QStringLiteral(" END "),
    QStringLiteral("   ELSE "),
    QStringLiteral("     BEGIN "),
    QStringLiteral("       SELECT 'N' RESULTAO"),
    QStringLiteral("     END "),
};
const QString Nome_ServidorSelect = QStringLiteral("SELECT SERVERPROPERTY('ComputerNamePhysicalNetBIOS') Servidor");
const QString PrecoSelect = QStringLiteral(" Select Format(Preco,'#,###,###.00##') Preco  From M7_Real..Prod_Serv_Precos "
                                           " Where Ordem_Tabela_Preco = %1 and Ordem_Prod_Serv = %2");
const QString Busca_FilialSelect = QStringLiteral(" Select %1 From M7_Real..Filiais  Where Ordem = %2");
const QString TrocarOrdenacaoUpdate = QStringLiteral("Update %1 Set %2 = %3 Where %4 = %5");

const QString errorPrefix = QStringLiteral("Erro: ");
const QString missingArguments = QStringLiteral("Parâmetro(s) não informado!");
const QString invalidFunction = QStringLiteral("Função Inválida!");
const QStringList aggregateFunctions = {QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("MAX"),
                                        QStringLiteral("MIN"), QStringLiteral("AVG")};
// The empty string is the first entry, so a field with no value also counts as a placeholder in
// VerificarCampo.
const QStringList placeholderValues = {QString(), QStringLiteral("Não Cadastrado"), QStringLiteral("SEM TAMANHO"),
                                       QStringLiteral("SEM COR")};

// Only a to z are upper-cased, so that a name such as "ſum" never passes
// for SUM.
QString upperAsciiLetters(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

// Runs a read and raises any error again as a plain error with the same
// message, as the helpers promise.
template<typename Read>
auto raisedAgain(Read read)
{
    // The result type is whatever `read` returns. Only AppError is caught; any other exception
    // passes through unchanged.
    try {
        return read();
    } catch (const AppError &error) {
        throw AppError(error.message());
    }
}
}

TGerais::TGerais() = default;

TGerais::TGerais(Conexao *Conexao) : FConexao(Conexao) {}

bool TGerais::ExecuteQry(Conexao &Con, const QString &strQry)
{
    try {
        Con.execute(strQry);
    } catch (const AppError &error) {
        // A lost link, or a store that cannot serve now, is told by its
        // lasting notice, not by a box per write.
        if (error.connectionLost() || error.databaseUnavailable())
            throw;
        // Any other error is shown once with "Erro: " in front and raised again as a plain
        // AppError. The function thus returns true whenever execute did not throw and never
        // returns false.
        ErrorNotices::error(errorPrefix + error.message());
        throw AppError(error.message());
    }
    return true;
}

QString TGerais::Retorna_Valor(Conexao &Conexao, const QString &Tabela, const QString &Campo,
                               const QString &Condicao, const QString &Funcao)
{
    // The table, field and function are required but the condition is not. When one is missing,
    // the user sees a message and SilentAbort ends the action.
    if (Tabela.isEmpty() || Campo.isEmpty() || Funcao.isEmpty()) {
        UserDialogs::current().message(missingArguments);
        throw SilentAbort();
    }
    // Funcao is compared case-insensitively against SUM, COUNT, MAX, MIN and AVG, but it goes into
    // the statement as written, e.g. "sum".
    if (!aggregateFunctions.contains(upperAsciiLetters(Funcao))) {
        UserDialogs::current().message(invalidFunction);
        throw SilentAbort();
    }
    QString statement = Retorna_ValorSelect.arg(Funcao, Campo, Tabela);
    // The condition goes on a new line, e.g. Condicao "Ativo = 1" gives "... Where 1=1\n and Ativo
    // = 1".
    if (!Condicao.isEmpty())
        statement += QLatin1Char('\n') + Retorna_ValorCondicao.arg(Condicao);
    return raisedAgain([&] {
        const ResultSet result = Conexao.query(statement);
        const QString value = result.isEmpty() ? QString() : result.text(0, QStringLiteral("Valor"));
        // No row at all and an empty Valor text both give "-1".
        return value.isEmpty() ? QStringLiteral("-1") : value;
    });
}

QString TGerais::Retorna_O_C_N(Conexao &Con, const QString &Tabela, const QString &Condicao,
                               const QString &Retornar)
{
    return raisedAgain([&] {
        // Unlike Retorna_Valor, nothing is checked here, and an empty Campo text is returned as it
        // is; only the case of no row gives "-1".
        const ResultSet result = Con.query(Retorna_O_C_NSelect.arg(Retornar, Tabela, Condicao));
        return result.isEmpty() ? QStringLiteral("-1") : result.text(0, QStringLiteral("Campo"));
    });
}

bool TGerais::Existe_Base(Conexao &Cx, const QString &Base)
{
    QStringList parts = Existe_BaseSelect;
    // The name is placed inside the quoted literal of the template, with its quotes doubled by
    // SqlValues::doubledQuotes.
    parts[1] = SqlValues::doubledQuotes(Base);
    const ResultSet result = Cx.query(parts.join(QString()));
    // The result is true only for a row whose RESULTAO is exactly "S".
    return !result.isEmpty() && result.text(0, QStringLiteral("RESULTAO")) == QLatin1String("S");
}

QString TGerais::Nome_Servidor(Conexao &Cx)
{
    const ResultSet result = Cx.query(Nome_ServidorSelect);
    return result.isEmpty() ? QString() : result.text(0, QStringLiteral("Servidor"));
}

QString TGerais::Preco(const QString &O_Prod, const QString &O_Tabela)
{
    // Without DM, this throws NotConnectedMessage before any query is made.
    if (!DM)
        throw AppError(NotConnectedMessage);
    return Preco(DM->Conexao, O_Prod, O_Tabela);
}

QString TGerais::Preco(Conexao &Con, const QString &O_Prod, const QString &O_Tabela)
{
    // Both keys pass through SqlValues::key; the price table goes into %1 (Ordem_Tabela_Preco) and
    // the product into %2, the reverse of the parameter order.
    const ResultSet result = Con.query(PrecoSelect.arg(SqlValues::key(O_Tabela), SqlValues::key(O_Prod)));
    // A product with no price row in that table gives "R$ 0,00" rather than an error.
    if (result.isEmpty())
        return QStringLiteral("R$ 0,00");
    // The server's Format has made the number text; on a pt-BR connection
    // it reads "1.234,50".
    return QStringLiteral("R$ ") + result.text(0, QStringLiteral("Preco"));
}

QString TGerais::Busca_Filial(const QString &O_Filial, const QString &Campo)
{
    if (!FConexao)
        throw AppError(NotConnectedMessage);
    // Campo is both the column selected and the name read back from the row, and the branch key
    // passes through SqlValues::key.
    const ResultSet result = FConexao->query(Busca_FilialSelect.arg(Campo, SqlValues::key(O_Filial)));
    return result.isEmpty() ? QString() : result.text(0, Campo);
}

void TGerais::EditableQuery::open()
{
    if (!conexao)
        throw AppError(NotConnectedMessage);
    // rows is replaced by a fresh run of select, so the rows read before are dropped.
    rows = conexao->query(select);
}

void TGerais::TrocarOrdenacao(EditableQuery &Dataset, int Linha1, int Linha2, const QString &Campo)
{
    // Linha1 and Linha2 count from 1, and both must lie within recordCount; otherwise SilentAbort
    // ends the call without a message.
    if (Linha1 < 1 || Linha2 < 1 || Dataset.recordCount() < Linha1 || Dataset.recordCount() < Linha2)
        throw SilentAbort();
    const ResultSet &rows = Dataset.rows;
    // A null reads as 0, as an integer field does.
    const qint64 valor1 = rows.value(Linha1 - 1, Campo).toLongLong();
    const qint64 valor2 = rows.value(Linha2 - 1, Campo).toLongLong();
    // Integer keys are written as bare numbers and any other key as text through
    // SqlValues::quoted, e.g. key 42 gives 42.
    auto keyLiteral = [&](int record) {
        const QVariant key = rows.value(record - 1, Dataset.keyColumn);
        if (key.typeId() == QMetaType::LongLong || key.typeId() == QMetaType::Int)
            return QString::number(key.toLongLong());
        return SqlValues::quoted(ResultSet::toText(key));
    };
    const QString key1 = keyLiteral(Linha1);
    const QString key2 = keyLiteral(Linha2);
    // Both values are read before either update. Row 2's key then gets row 1's value and row 1's
    // key gets row 2's value, so values 3 and 7 become 7 and 3.
    Dataset.conexao->execute(
        TrocarOrdenacaoUpdate.arg(Dataset.table, Campo, QString::number(valor1), Dataset.keyColumn, key2));
    Dataset.conexao->execute(
        TrocarOrdenacaoUpdate.arg(Dataset.table, Campo, QString::number(valor2), Dataset.keyColumn, key1));
    // The query is reopened so that rows shows the swapped values.
    Dataset.open();
}

bool TGerais::IsNumeric(const QString &S)
{
    qsizetype i = 0;
    const qsizetype n = S.size();
    // Only leading spaces are skipped; any trailing space reaches the digit loop and makes the
    // text not numeric.
    while (i < n && S.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (S.at(i) == QLatin1Char('+') || S.at(i) == QLatin1Char('-'))) {
        negative = S.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // Hexadecimal is marked by "$", "x" or "X", or by "0x" or "0X", after the sign, e.g. "-$FF"
    // and "0x1A" both pass.
    if (i < n && (S.at(i) == QLatin1Char('$') || S.at(i) == QLatin1Char('x') || S.at(i) == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && S.at(i) == QLatin1Char('0')
               && (S.at(i + 1) == QLatin1Char('x') || S.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix with nothing after it, is not numeric.
    if (i >= n)
        return false;
    // Decimal text must lie in the signed range; hexadecimal text may be
    // any 64-bit pattern, as the platform's conversion takes it.
    const quint64 limit = base == 16 ? ~quint64(0) : (negative ? quint64(1) << 63 : (quint64(1) << 63) - 1);
    quint64 magnitude = 0;
    for (; i < n; ++i) {
        const char16_t c = S.at(i).unicode();
        int digit = -1;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        if (digit < 0)
            return false;
        // The value fits only if magnitude*base+digit <= limit, which in integer division holds
        // exactly when magnitude <= (limit-digit)/base. This test avoids the overflow that
        // multiplying first would cause.
        if (magnitude > (limit - quint64(digit)) / quint64(base))
            return false;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    return true;
}

QString TGerais::TextoEntre(const QString &Texto, const QString &Delimitador1, const QString &Delimitador2,
                            bool CaseSensitive)
{
    // A case-insensitive search folds each character alone, so positions in
    // the folded text are positions in the original.
    const Qt::CaseSensitivity cs = CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // The second delimiter is searched after the first one. A missing delimiter leaves that end as
    // it is, e.g. "a[b]c" with "[" and "]" gives "b", and with "{" and "]" gives "a[b".
    QString result = Texto;
    if (!Delimitador1.isEmpty()) {
        const qsizetype at = result.indexOf(Delimitador1, 0, cs);
        if (at >= 0)
            result = result.mid(at + Delimitador1.size());
    }
    if (!Delimitador2.isEmpty()) {
        const qsizetype at = result.indexOf(Delimitador2, 0, cs);
        if (at >= 0)
            result = result.left(at);
    }
    return result;
}

QString TGerais::PegarValorCampo(const QString &Str, const QString &StrAntes, const QString &StrDepois)
{
    const int p1 = TextOps::find(StrAntes, Str);
    // The value is taken from the text after the first StrAntes, up to the position TextOps::find
    // gives for StrDepois in that rest, less StrDepois's length.
    const QString rest = TextOps::copy(Str, p1 + int(StrAntes.size()), int(Str.size()));
    return TextOps::copy(rest, 1, TextOps::find(StrDepois, rest) - int(StrDepois.size()) + 1);
}

QString TGerais::VerificarCampo(const QString &Str, const QString &StrAntes, const QString &StrDepois)
{
    const QString value = PegarValorCampo(Str, StrAntes, StrDepois);
    // A value that is not a placeholder leaves Str unchanged. A placeholder value, the empty one
    // included, has StrAntes and the value removed, starting where StrAntes is found.
    if (!placeholderValues.contains(value))
        return Str;
    QString result = Str;
    TextOps::remove(result, TextOps::find(StrAntes, Str), int(StrAntes.size() + value.size()));
    return result;
}

QString TGerais::EliminarCampo(const QString &Str, const QString &StrAntes, const QString &StrDepois)
{
    const int p1 = TextOps::find(StrAntes, Str);
    // head keeps Str up to StrAntes's position. The rest loses that same prefix and then
    // everything up to StrDepois's position within it.
    const QString head = TextOps::copy(Str, 1, p1 + 1);
    QString rest = Str;
    TextOps::remove(rest, 1, p1 + 1);
    const int p2 = TextOps::find(StrDepois, rest);
    TextOps::remove(rest, 1, p2 + 1);
    return head + rest;
}
