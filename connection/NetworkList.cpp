#include "NetworkList.h"

#include "TSecuritySenhaMerkan.h"
#include "util/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &pathOverride()
{
    static QString path;
    return path;
}

// Splits at CR LF, CR or LF without copying the text more than once.
template<typename Fn>
void forEachLine(const QString &text, Fn &&fn)
{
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
} // namespace

QString NetworkList::GetValidTextFromTo(const QString &str, const QString &strIni, const QString &strFin)
{
    const qsizetype p = str.indexOf(strIni);
    const qsizetype q = str.indexOf(strFin);
    if (p < 0 || q < 0)
        return QString();
    QString taken;
    for (qsizetype i = p + strIni.size(); i < q; ++i) {
        const QChar c = str.at(i);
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
    if (contents.size() > MaxFileBytes)
        return {{}, tooLarge(contents.size())};
    if (const qsizetype line = firstLongLine(contents); line > 0)
        return {{}, QStringLiteral("a linha %1 tem mais de %2 bytes, o limite de uma linha da lista de redes.")
                        .arg(line)
                        .arg(MaxLineLength)};
    QByteArray bytes = contents;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);

    NetworkListResult result;
    // Pending values carry over from one record to the next.
    QString tipo, servidor, usuario, senha, descricao;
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

    bool stopped = false;
    forEachLine(text, [&](QStringView lineView) {
        if (stopped)
            return;
        const QString line = lineView.toString();
        const bool recordComplete = line.contains(EndOfRecord);
        for (const Element &element : elements) {
            const QString value = GetValidTextFromTo(line, element.open, element.close);
            if (!value.isEmpty())
                element.pending = value;
        }
        if (!recordComplete)
            return;
        if (senha.startsWith(TSecuritySenhaMerkan::Marker)) {
            try {
                senha = TSecuritySenhaMerkan::Decriptar(senha);
            } catch (const AppError &error) {
                result.error = error.message();
                stopped = true;
                return;
            }
        }
        result.entries.append(NetworkEntry{tipo, servidor, usuario, senha, descricao});
    });
    return result;
}

NetworkListResult NetworkList::readFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        // The system's own reasons are English; the two usual ones are said
        // here in the user's words.
        const QFileInfo info(path);
        const QString reason = info.isDir() ? QStringLiteral("o caminho é uma pasta, não um arquivo")
            : !info.isReadable()            ? QStringLiteral("não há permissão para lê-lo")
                                            : file.errorString();
        return {{}, QStringLiteral("Não foi possível abrir %1: %2.").arg(QDir::toNativeSeparators(path), reason)};
    }
    // Refused by its size before a byte is read.
    if (file.size() > MaxFileBytes)
        return {{}, tooLarge(file.size())};
    return parse(file.read(MaxFileBytes + 1));
}

QString NetworkList::defaultPath()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\Merkan7\\ArqID7.txt");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Merkan7/ArqID7.txt");
#endif
}

QString NetworkList::path() { return pathOverride().isEmpty() ? defaultPath() : pathOverride(); }
void NetworkList::setPathOverride(const QString &path) { pathOverride() = path; }
