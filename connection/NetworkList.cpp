/*
 * Reads the network list file into network entries, or into the reason it was refused. parse first
 * checks the raw bytes against the file-size and line-length limits, then decodes them as UTF-8
 * and reads them one line at a time. On each line, the encryption and branch checks run before any
 * value is taken, and a failed check discards the whole list. Tag values accumulate in pending
 * slots that carry from one record to the next, and every line holding the end-of-record tag
 * appends one entry. readFile, path and the path override decide which file parse receives.
 */
#include "NetworkList.h"

#include "TSecuritySenhaMerkan.h"
#include "util/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
// A function-local static, so it exists on first use whatever the static initialisation order; an
// empty value means no override and path() falls back to defaultPath().
QString &pathOverride()
{
    static QString path;
    return path;
}

// Splits at CR LF, CR or LF without copying the text more than once.
template<typename Fn>
void forEachLine(const QString &text, Fn &&fn)
{
    // A CR directly followed by LF is one break. For "a\r\nb", i=1 emits "a" and skips to 2, start
    // becomes 3, and the tail emits "b". Two breaks in a row emit an empty line, but a final break
    // emits none.
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            fn(QStringView(text).mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // Text that does not end in a break still yields its last line.
    if (start < size)
        fn(QStringView(text).mid(start));
}
QString tooLarge(qint64 bytes)
{
    return QStringLiteral("o arquivo tem %1 bytes, mais que o limite de %2 bytes (1 MB) da lista de redes.")
        .arg(bytes)
        .arg(NetworkList::MaxFileBytes);
}

// The number (from 1) of the first line of more than MaxLineLength bytes,
// 0 when there is none; lines end at CR, LF and CR LF alike.
qsizetype firstLongLine(const QByteArray &bytes)
{
    // Counts bytes, not characters, so a multibyte UTF-8 character adds its full byte length.
    // Breaks are counted as forEachLine counts them, so the number reported matches the line
    // numbers parse uses.
    qsizetype line = 1;
    qsizetype length = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            ++line;
            length = 0;
        } else if (++length > NetworkList::MaxLineLength) {
            return line;
        }
    }
    return 0;
}

// Why the list is refused, after what is wrong with the line.
const QString encryptionRefusal = QStringLiteral(
    " Para que nenhuma rede se conecte sem a criptografia pedida, a lista de redes não foi usada.");

// Edit distance, for telling a misspelt tag from an unrelated one.
qsizetype editDistance(const QString &a, const QString &b)
{
    // Levenshtein distance kept in one row. row[j] holds the distance between the first i
    // characters of a and the first j of b, and diagonal keeps the previous row's value at j-1.
    // For example, "criptografa" against "criptografia" gives 1.
    std::vector<qsizetype> row(static_cast<size_t>(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<qsizetype>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const qsizetype above = row[static_cast<size_t>(j)];
            const qsizetype cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            row[static_cast<size_t>(j)] = std::min({above + 1, row[static_cast<size_t>(j - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row.back();
}

// A tag name that someone meaning <Criptografia> may have written: another
// letter case, an accent, a letter or three wrong, or the idea in other
// words ("Encrypt", "Cifra").
bool looksLikeCriptografia(const QString &name)
{
    // NFD splits an accented letter into its base letter and a combining mark, which is not a
    // letter and is dropped. So "Criptografía" folds to "criptografia", and digits, blanks and
    // punctuation vanish.
    QString folded;
    for (const QChar c : name.normalized(QString::NormalizationForm_D)) {
        if (c.isLetter())
            folded += c.toLower();
    }
    static const QString target = QStringLiteral("criptografia");
    static const QString stems[] = {QStringLiteral("cript"), QStringLiteral("crypt"), QStringLiteral("cifr"),
                                    QStringLiteral("encrip")};
    // The stems catch rewordings such as "Encryption" (through "crypt"); the edit distance of at
    // most 3 catches misspellings such as "Criptogafia". The correct name matches too, which is
    // why the caller skips known names.
    for (const QString &stem : stems) {
        if (folded.contains(stem))
            return true;
    }
    return editDistance(folded, target) <= 3;
}

// What keeps a line's encryption setting from being read as written;
// empty when nothing does.
QString encryptionProblem(const QString &line)
{
    // Captures the name of an opening or closing tag even with blanks inside the brackets: "<
    // /Cripto >" gives "Cripto".
    static const QRegularExpression tag(QStringLiteral("<\\s*/?\\s*([^<>/\\s]+)\\s*>"));
    static const QStringList known = {QStringLiteral("Tipo"),      QStringLiteral("Servidor"),
                                      QStringLiteral("Usuario"),   QStringLiteral("Senha"),
                                      QStringLiteral("Descricao"), QStringLiteral("Criptografia"),
                                      QStringLiteral("Filial"),    QStringLiteral("CONEXAO")};
    // Values (a password may hold anything) are not looked into.
    QString tags = line;
    // The text between each valued pair is cut out before tags are looked for, so a password like
    // "<cripto>" is not taken for a misspelt tag. Only the first occurrence of each pair is cut,
    // and only when the close tag comes after the open tag.
    static const std::pair<const QString *, const QString *> valued[] = {
        {&NetworkList::OpenTipo, &NetworkList::CloseTipo},
        {&NetworkList::OpenServidor, &NetworkList::CloseServidor},
        {&NetworkList::OpenUsuario, &NetworkList::CloseUsuario},
        {&NetworkList::OpenSenha, &NetworkList::CloseSenha},
        {&NetworkList::OpenDescricao, &NetworkList::CloseDescricao},
    };
    for (const auto &[openTag, closeTag] : valued) {
        const qsizetype from = tags.indexOf(*openTag);
        const qsizetype to = tags.indexOf(*closeTag);
        if (from >= 0 && to >= from + openTag->size())
            tags.remove(from + openTag->size(), to - from - openTag->size());
    }
    for (auto it = tag.globalMatch(tags); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        // The known list is compared case-sensitively, so a lower-case "criptografia" is not known
        // and is reported as a misspelling.
        if (!known.contains(name) && looksLikeCriptografia(name))
            return QStringLiteral("a marca %1 não é conhecida. Se ela deveria ser %2, escreva-a exatamente assim "
                                  "(com C maiúsculo e sem acento).")
                .arg(match.captured(0), NetworkList::OpenCriptografia);
    }
    // Searches the original line, since the encryption value was never cut out. A close tag
    // standing before the open tag counts as an open tag left unclosed.
    const qsizetype open = line.indexOf(NetworkList::OpenCriptografia);
    const qsizetype close = line.indexOf(NetworkList::CloseCriptografia);
    if (open < 0 && close < 0)
        return {};
    if (open < 0)
        return QStringLiteral("%1 aparece sem %2 antes dela.").arg(NetworkList::CloseCriptografia,
                                                                   NetworkList::OpenCriptografia);
    if (close < open + NetworkList::OpenCriptografia.size())
        return QStringLiteral("%1 não se fecha com %2 na mesma linha.").arg(NetworkList::OpenCriptografia,
                                                                            NetworkList::CloseCriptografia);
    const QString value = NetworkList::GetValidTextFromTo(line, NetworkList::OpenCriptografia,
                                                          NetworkList::CloseCriptografia);
    // An empty value passes here; parse then keeps the previous setting, because
    // encryptionFromText gives nullopt for empty text.
    if (!value.isEmpty() && !NetworkList::encryptionFromText(value))
        return QStringLiteral("o valor \"%1\" de %2 não é um dos aceitos: %3, %4 ou %5.")
            .arg(value, NetworkList::OpenCriptografia, NetworkList::CriptografiaOpcional,
                 NetworkList::CriptografiaExigir, NetworkList::CriptografiaExigirSemValidar);
    return {};
}
// What keeps a line's branch from being read; empty when nothing does.
QString branchProblem(const QString &line)
{
    const qsizetype open = line.indexOf(NetworkList::OpenFilial);
    const qsizetype close = line.indexOf(NetworkList::CloseFilial);
    if (open < 0 && close < 0)
        return {};
    // A missing open tag and an unclosed one get the same message, unlike the encryption check.
    if (open < 0 || close < open + NetworkList::OpenFilial.size())
        return QStringLiteral("%1 precisa ser fechada com %2 na mesma linha.")
            .arg(NetworkList::OpenFilial, NetworkList::CloseFilial);
    const QString value = NetworkList::GetValidTextFromTo(line, NetworkList::OpenFilial, NetworkList::CloseFilial);
    if (!value.isEmpty() && !NetworkList::branchFromText(value))
        return QStringLiteral("o valor \"%1\" de %2 não é o número de uma filial (um número inteiro maior que zero).")
            .arg(value, NetworkList::OpenFilial);
    return {};
}

// Appended after the line's problem in the error message, as with encryptionRefusal.
const QString branchRefusal = QStringLiteral(
    " Para que nenhuma estação imprima os documentos de outra filial, a lista de redes não foi usada.");
} // namespace

std::optional<int> NetworkList::branchFromText(const QString &value)
{
    const QString text = value.trimmed();
    // At most 9 digits keeps toInt within int range (999999999 is below 2^31−1). Signs and inner
    // blanks fail the digit test, so "+5" and "1 2" are refused.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const int branch = text.toInt();
    // Only zero reaches this point, e.g. "0" or "000".
    if (branch <= 0)
        return std::nullopt;
    return branch;
}

std::optional<LinkEncryption> NetworkList::encryptionFromText(const QString &value)
{
    const QString text = value.trimmed();
    // Compared after trimming and without regard to letter case, so " EXIGIR " gives Required.
    if (text.compare(CriptografiaOpcional, Qt::CaseInsensitive) == 0)
        return LinkEncryption::Optional;
    if (text.compare(CriptografiaExigir, Qt::CaseInsensitive) == 0)
        return LinkEncryption::Required;
    if (text.compare(CriptografiaExigirSemValidar, Qt::CaseInsensitive) == 0)
        return LinkEncryption::RequiredTrustingServer;
    return std::nullopt;
}

QString NetworkList::encryptionText(LinkEncryption encryption)
{
    switch (encryption) {
    case LinkEncryption::Optional:
        // Optional falls through to the return after the switch, which also answers for any value
        // outside the three cases.
        break;
    case LinkEncryption::Required:
        return CriptografiaExigir;
    case LinkEncryption::RequiredTrustingServer:
        return CriptografiaExigirSemValidar;
    }
    return CriptografiaOpcional;
}

QString NetworkList::GetValidTextFromTo(const QString &str, const QString &strIni, const QString &strFin)
{
    // Uses the first occurrence of each tag. When the close tag comes before the open tag's end,
    // the loop runs zero times and the result is empty.
    const qsizetype p = str.indexOf(strIni);
    const qsizetype q = str.indexOf(strFin);
    if (p < 0 || q < 0)
        return QString();
    QString taken;
    for (qsizetype i = p + strIni.size(); i < q; ++i) {
        const QChar c = str.at(i);
        // NUL, TAB, LF and CR are dropped anywhere in the value ("a\tb" gives "ab"); then
        // characters of code 32 or less are trimmed from both ends only (" x " gives "x").
        if (c == QChar(0) || c == QChar(9) || c == QChar(10) || c == QChar(13))
            continue;
        taken += c;
    }
    qsizetype first = 0;
    qsizetype last = taken.size();
    while (first < last && taken.at(first).unicode() <= 32)
        ++first;
    while (last > first && taken.at(last - 1).unicode() <= 32)
        --last;
    return taken.mid(first, last - first);
}

NetworkListResult NetworkList::parse(const QByteArray &contents)
{
    // Both limits are checked on the raw bytes, before any copy or decoding.
    if (contents.size() > MaxFileBytes)
        return {{}, tooLarge(contents.size())};
    if (const qsizetype line = firstLongLine(contents); line > 0)
        return {{}, QStringLiteral("a linha %1 tem mais de %2 bytes, o limite de uma linha da lista de redes.")
                        .arg(line)
                        .arg(MaxLineLength)};
    QByteArray bytes = contents;
    // A leading UTF-8 byte-order mark is removed so it does not become part of the first line's
    // text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);

    NetworkListResult result;
    // Pending values carry over from one record to the next.
    QString tipo, servidor, usuario, senha, descricao;
    // Holds references to the pending strings, so the loop over elements writes each tag's value
    // straight into its own slot.
    struct Element {
        const QString &open;
        const QString &close;
        QString &pending;
    };
    const Element elements[] = {
        {OpenTipo, CloseTipo, tipo},
        {OpenServidor, CloseServidor, servidor},
        {OpenUsuario, CloseUsuario, usuario},
        {OpenSenha, CloseSenha, senha},
        {OpenDescricao, CloseDescricao, descricao},
    };

    // Defaults apply until a line sets a value; once set, encryption and branch also carry over to
    // later records.
    LinkEncryption criptografia = LinkEncryption::Optional;
    int filial = 1;
    qsizetype lineNumber = 0;
    qsizetype unusedEncryptionLine = 0; // a <Criptografia> no record has taken yet

    // forEachLine cannot be broken out of, so once this is set the callback ignores the remaining
    // lines.
    bool stopped = false;
    forEachLine(text, [&](QStringView lineView) {
        if (stopped)
            return;
        ++lineNumber;
        const QString line = lineView.toString();
        // Runs before any value on the line is taken. A refusal replaces the result whole,
        // dropping entries already appended, and sets settingProblem.
        if (const QString problem = encryptionProblem(line); !problem.isEmpty()) {
            result = {{}, QStringLiteral("Linha %1: %2").arg(lineNumber).arg(problem) + encryptionRefusal, true};
            stopped = true;
            return;
        }
        if (const QString problem = branchProblem(line); !problem.isEmpty()) {
            result = {{}, QStringLiteral("Linha %1: %2").arg(lineNumber).arg(problem) + branchRefusal, true};
            stopped = true;
            return;
        }
        // An empty value leaves the previous branch; invalid values were already refused by
        // branchProblem.
        if (const auto branch = branchFromText(GetValidTextFromTo(line, OpenFilial, CloseFilial)))
            filial = *branch;
        // Recorded before values are taken, but values on the same line as the end-of-record tag
        // still join this record, since the entry is built after the loop.
        const bool recordComplete = line.contains(EndOfRecord);
        for (const Element &element : elements) {
            const QString value = GetValidTextFromTo(line, element.open, element.close);
            // An empty value does not clear the slot, so a record without <Usuario> reuses the
            // previous record's user.
            if (!value.isEmpty())
                element.pending = value;
        }
        if (const auto encryption =
                encryptionFromText(GetValidTextFromTo(line, OpenCriptografia, CloseCriptografia))) {
            criptografia = *encryption;
            unusedEncryptionLine = lineNumber;
        }
        if (!recordComplete)
            return;
        // The pending encryption setting has now been taken by a record, so it is no longer
        // unused.
        unusedEncryptionLine = 0;
        if (senha.startsWith(TSecuritySenhaMerkan::Marker)) {
            try {
                // The decoded password is stored back into the pending slot, so a later record
                // without <Senha> reuses the decoded text.
                senha = TSecuritySenhaMerkan::Decriptar(senha);
            } catch (const AppError &error) {
                // Entries appended before this record are kept, and settingProblem stays false.
                result.error = error.message();
                stopped = true;
                return;
            }
        }
        result.entries.append(NetworkEntry{tipo, servidor, usuario, senha, descricao, criptografia, filial});
    });
    // A setting after the last record belongs to no network; the one it
    // was meant for would connect without it.
    if (!stopped && unusedEncryptionLine > 0)
        return {{},
                QStringLiteral("Linha %1: %2 vem depois do último %3 e não vale para nenhuma rede; ela deve ficar "
                               "antes do %3 da rede a que se refere.")
                        .arg(unusedEncryptionLine)
                        .arg(OpenCriptografia, EndOfRecord)
                    + encryptionRefusal,
                true};
    return result;
}

qsizetype NetworkList::find(const QList<NetworkEntry> &entries, const QString &name)
{
    // Descriptions are matched first, so an entry described as "2" wins over the second entry. The
    // whole description is compared, not the 30 characters shown.
    const QString wanted = name.trimmed();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries.at(i).Descricao.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    bool number = false;
    // Text that is not a number leaves number false and gives -1. For " 3 " with three or more
    // entries, the result is index 2.
    const qsizetype position = wanted.toLongLong(&number);
    return number && position >= 1 && position <= entries.size() ? position - 1 : -1;
}

NetworkListResult NetworkList::readFile(const QString &path)
{
    QFile file(path);
    // Returns the default result: no entries and an empty error.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        // The system's own reasons are English; the two usual ones are said
        // here in the user's words.
        const QFileInfo info(path);
        // A folder and a missing read permission get Portuguese reasons; any other failure uses
        // Qt's errorString.
        const QString reason = info.isDir() ? QStringLiteral("o caminho é uma pasta, não um arquivo")
            : !info.isReadable()            ? QStringLiteral("não há permissão para lê-lo")
                                            : file.errorString();
        return {{}, QStringLiteral("Não foi possível abrir %1: %2.").arg(QDir::toNativeSeparators(path), reason)};
    }
    // Refused by its size before a byte is read.
    if (file.size() > MaxFileBytes)
        return {{}, tooLarge(file.size())};
    // Reads at most one byte past the limit, so a file that grew after the size check is still
    // refused by parse.
    return parse(file.read(MaxFileBytes + 1));
}

QString NetworkList::defaultPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Merkan7\\ArqID7.txt");
#else
    // On other systems the file lives under the user's writable generic configuration folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Merkan7/ArqID7.txt");
#endif
}

// An override set through setPathOverride takes precedence; clearing it with an empty string
// brings back the default.
QString NetworkList::path() { return pathOverride().isEmpty() ? defaultPath() : pathOverride(); }
void NetworkList::setPathOverride(const QString &path) { pathOverride() = path; }
