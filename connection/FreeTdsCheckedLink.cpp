/*
 * Keeps one configuration file per process in which FreeTDS finds a checked section for each
 * server that must prove its certificate. prepare() runs parseServer to refuse any server string
 * that could inject text, names the section by hashing the server with the authorities file,
 * builds the section with sectionText, and rewrites the whole file: inherited text first, then
 * every section in name order. The shared State, guarded by its mutex, remembers the file and its
 * sections, so a server already prepared costs nothing. FREETDSCONF is pointed at the file only
 * after a write succeeds.
 */
#include "FreeTdsCheckedLink.h"

#include "DbError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <mutex>

namespace FreeTdsCheckedLink {

namespace {
// Read once, at the first prepare, to copy a file set before start; after that prepare overwrites
// it with the program's own file.
const char *const configVariable = "FREETDSCONF";

// Letters, digits and the few marks of host names and IP addresses; the
// instance name as SQL Server allows it, less what FreeTDS's file reads as
// a comment.
const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9._:-]+$"));
// Whitespace, '#', ';' and line breaks are all outside both patterns, so a parsed value can never
// end or comment out a configuration line.
const QRegularExpression instancePattern(QStringLiteral("^[A-Za-z0-9_$-]+$"));

DbError refused(const QString &why) { return DbError(why, DbError::Kind::Connect); }

// How each refusal begins.
const QString unusableServerStart = QStringLiteral("Não é possível conferir o certificado do servidor");
const QString missingStoreStart = QStringLiteral("O repositório de certificados desta estação");
const QString unwritableStart = QStringLiteral("Não foi possível gravar a configuração que confere o certificado");

QString unusableServer(const QString &server)
{
    return unusableServerStart
        + QStringLiteral(" \"%1\": esse não é um nome de servidor que se possa conferir (nome do computador, "
                         "nome,porta ou nome\\instância).")
              .arg(server);
}

// State is shared by every thread that prepares a link. file stays empty until the first prepare,
// and sections maps each section name to its text, kept sorted by name.
struct State {
    std::mutex mutex;
    QString file;
    QByteArray inherited; // the FREETDSCONF file the program was started with
    QMap<QString, QString> sections;
};

State &state()
{
    static State s;
    return s;
}

// Removes the program's file when the program ends.
struct FileRemover {
    // Constructed as a function-local static inside prepare, so its destructor runs at program
    // exit, and only if a file was ever set up.
    ~FileRemover()
    {
        if (!state().file.isEmpty())
            QFile::remove(state().file);
    }
};
}

QString authorityFile()
{
    const QString fromEnvironment = qEnvironmentVariable("SSL_CERT_FILE");
    return fromEnvironment.isEmpty() ? systemAuthorityFile : fromEnvironment;
}

// The comma is checked before the backslash. " db01 , 1444 " gives host "db01", port 1444.
// "db01\SQLEXPRESS" gives instance "SQLEXPRESS" and port 0. "h\i,1444" keeps "h\i" as host, which
// hostPattern refuses.
Target parseServer(const QString &server)
{
    Target target;
    QString host = server.trimmed();
    const qsizetype comma = host.indexOf(u',');
    const qsizetype backslash = host.indexOf(u'\\');
    if (comma >= 0) {
        bool ok = false;
        target.port = host.mid(comma + 1).trimmed().toInt(&ok);
        // "abc", "0" and "70000" are all refused here.
        if (!ok || target.port <= 0 || target.port > 65535)
            throw refused(unusableServer(server));
        host = host.left(comma).trimmed();
    } else if (backslash >= 0) {
        target.instance = host.mid(backslash + 1).trimmed();
        if (!instancePattern.match(target.instance).hasMatch())
            throw refused(unusableServer(server));
        host = host.left(backslash).trimmed();
    }
    if (!hostPattern.match(host).hasMatch())
        throw refused(unusableServer(server));
    target.host = host;
    return target;
}

QString sectionName(const QString &server, const QString &authorities)
{
    // The same server checked against a different authorities file gets a section of its own. The
    // name keeps 16 hex digits, the first 8 bytes of the digest.
    const QByteArray key = (server.trimmed() + QChar(u'\n') + authorities).toUtf8();
    return QStringLiteral("bandeli-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

QString sectionText(const QString &name, const Target &target, const QString &authorities)
{
    QString text = QStringLiteral("[%1]\n\thost = %2\n").arg(name, target.host);
    if (!target.instance.isEmpty())
        text += QStringLiteral("\tinstance = %1\n").arg(target.instance);
    else
        text += QStringLiteral("\tport = %1\n").arg(target.port > 0 ? target.port : 1433);
    text += QStringLiteral("\tencryption = require\n"
                           "\tca file = %1\n"
                           "\tcheck certificate hostname = yes\n")
                .arg(authorities);
    return text;
}

QString prepare(const QString &server)
{
    const Target target = parseServer(server);
    const QString authorities = authorityFile();
    // A line break would end the value early, and FreeTDS's file knows no
    // quoting.
    if (authorities.contains(u'\n') || authorities.contains(u'\r') || !QFileInfo(authorities).isFile()) {
        throw refused(missingStoreStart
                      + QStringLiteral(" (%1) não foi encontrado, então o certificado do servidor não pode ser conferido e nada foi enviado a ele. Instale "
                                     "o pacote ca-certificates ou indique o arquivo das autoridades em SSL_CERT_FILE.")
                          .arg(QDir::toNativeSeparators(authorities)));
    }

    State &s = state();
    std::lock_guard lock(s.mutex);
    const QString name = sectionName(server, authorities);
    if (s.sections.contains(name))
        return name;

    // Runs only at the first prepare that gets past the checks.
    if (s.file.isEmpty()) {
        static FileRemover remover;
        QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (folder.isEmpty())
            folder = QDir::tempPath();
        s.file = QDir(folder).filePath(QStringLiteral("bandeli-freetds-%1.conf").arg(QCoreApplication::applicationPid()));
        const QString before = qEnvironmentVariable(configVariable);
        // Skipped when the variable already names this file, so the program's own sections are
        // never copied as inherited text.
        if (!before.isEmpty() && before != s.file) {
            QFile inherited(before);
            if (inherited.open(QIODevice::ReadOnly))
                s.inherited = inherited.readAll() + '\n';
        }
    }

    // Works on a copy, so a failed write leaves s.sections unchanged and the next call tries
    // again.
    QMap<QString, QString> sections = s.sections;
    sections.insert(name, sectionText(name, target, authorities));
    QByteArray text = s.inherited;
    for (const QString &section : std::as_const(sections))
        text += section.toUtf8();
    // QSaveFile writes a temporary file and renames it on commit, so a FreeTDS reader never sees
    // half a file.
    QSaveFile file(s.file);
    // The file names servers only, but it is this user's alone all the same.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || !file.commit()) {
        throw refused(unwritableStart + QStringLiteral(" do servidor (%1): %2.")
                          .arg(QDir::toNativeSeparators(s.file), file.errorString()));
    }
    s.sections = sections;
    qputenv(configVariable, QFile::encodeName(s.file));
    return name;
}

bool isRefusal(const QString &message)
{
    // A prefix match is enough, because each refusal message starts with one of these fixed texts.
    return message.startsWith(unusableServerStart) || message.startsWith(missingStoreStart)
        || message.startsWith(unwritableStart);
}

QString configurationFile()
{
    // The lock is taken because prepare sets file under the same mutex.
    std::lock_guard lock(state().mutex);
    return state().file;
}

} // namespace FreeTdsCheckedLink
