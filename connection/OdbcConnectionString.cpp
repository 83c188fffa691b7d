#include "OdbcConnectionString.h"

#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

namespace {
const QString freeTdsDriver = QStringLiteral("FreeTDS");
const QString microsoftDriver = QStringLiteral("ODBC Driver 18 for SQL Server");
// How every missing-driver message ends.
const QString missingDriverEnd = QStringLiteral("e abra o Bandeli de novo.");

// The attributes after the credentials. TextSize lifts the server's 4 KB
// default so image and varbinary(max) templates come back whole; Qt reads
// FreeTDS text as 8-bit and decodes it as UTF-8.
const QString freeTdsTail = QStringLiteral("TDS_Version=7.4;ClientCharset=UTF-8;TextSize=2147483647");
// FreeTDS encrypts by itself when the server offers it ("request"); a
// network that must be encrypted makes a server that cannot refuse the
// connection before the login is sent.
const QString freeTdsRequired = QStringLiteral(";Encryption=require");
// Driver 18 encrypts and checks the certificate by default; store servers
// run with the self-signed one, so the link stays encrypted without the
// check unless the network list asks for the check.
const QString microsoftTrusting = QStringLiteral("Encrypt=yes;TrustServerCertificate=yes");
const QString microsoftChecking = QStringLiteral("Encrypt=yes;TrustServerCertificate=no");

// Characters that end or open a value. A comma is left bare so that
// "host,port" reaches the driver exactly as written.
const QString specialCharacters = QStringLiteral(";{}");

DbError refused(const QString &name, const QString &why)
{
    return DbError(QStringLiteral("Não é possível passar %1 ao driver ODBC: %2.").arg(name, why),
                   DbError::Kind::Connect);
}

QString settingName(const QString &attribute)
{
    if (attribute == QLatin1String("PWD"))
        return QStringLiteral("a senha");
    if (attribute == QLatin1String("UID"))
        return QStringLiteral("o nome de usuário");
    if (attribute.compare(QLatin1String("SERVER"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("o nome do servidor");
    if (attribute.compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("o nome do banco de dados");
    return QStringLiteral("o nome do driver");
}

// The ODBC installer's driver list, as unixODBC looks for it.
QStringList odbcinstFiles()
{
    QStringList files;
    const QString sysDir = qEnvironmentVariable("ODBCSYSINI");
    const QString fileName = qEnvironmentVariable("ODBCINSTINI", QStringLiteral("odbcinst.ini"));
    if (!sysDir.isEmpty())
        files << QDir(sysDir).filePath(fileName);
    files << QStringLiteral("/etc/odbcinst.ini") << QDir::home().filePath(QStringLiteral(".odbcinst.ini"));
    return files;
}

QString registeredLibrary(const QString &driver)
{
    for (const QString &path : odbcinstFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        bool inSection = false;
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.startsWith(u'[')) {
                inSection = line.mid(1, line.size() - 2).trimmed().compare(driver, Qt::CaseInsensitive) == 0;
                continue;
            }
            const qsizetype eq = line.indexOf(u'=');
            if (inSection && eq > 0 && line.left(eq).trimmed().compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1).trimmed();
        }
    }
    return QString();
}

QString resolveLibrary(const QString &library)
{
    if (library.isEmpty() || QFileInfo(library).isAbsolute())
        return library;
    // A bare name is looked up where Linux distributions keep ODBC drivers.
    QStringList dirs;
    const QStringList multiarch = QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &sub : multiarch) {
        if (sub.contains(u'-'))
            dirs << QStringLiteral("/usr/lib/%1/odbc").arg(sub) << QStringLiteral("/usr/lib/%1").arg(sub);
    }
    dirs << QStringLiteral("/usr/lib/odbc") << QStringLiteral("/usr/lib") << QStringLiteral("/usr/local/lib/odbc")
         << QStringLiteral("/usr/local/lib");
    for (const QString &dir : dirs) {
        const QString candidate = QDir(dir).filePath(library);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}
}

QString OdbcConnectionString::defaultDriver()
{
    const QString fromEnvironment = qEnvironmentVariable("BANDELI_ODBC_DRIVER").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef Q_OS_WIN
    return microsoftDriver;
#else
    return freeTdsDriver;
#endif
}

QStringList OdbcConnectionString::installedDrivers()
{
#ifdef Q_OS_WIN
    // A 64-bit program reads the 64-bit view, where the 64-bit drivers it
    // can load are listed.
    const QSettings drivers(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"),
                            QSettings::NativeFormat);
    return drivers.childKeys();
#else
    return {};
#endif
}

QString OdbcConnectionString::missingDriverMessage(const QString &driver, const QStringList &installed)
{
    if (installed.contains(driver, Qt::CaseInsensitive))
        return QString();
    if (driver.compare(microsoftDriver, Qt::CaseInsensitive) == 0)
        return QStringLiteral("O driver ODBC da Microsoft para o SQL Server não está instalado neste computador.\n\n"
                              "Instale o \"Microsoft ODBC Driver 18 for SQL Server\" (versão x64), que a Microsoft "
                              "distribui gratuitamente, ")
            + missingDriverEnd;
    return QStringLiteral("O driver ODBC \"%1\" não está instalado neste computador.\n\n"
                          "Instale esse driver, ou indique um driver instalado na variável de ambiente "
                          "BANDELI_ODBC_DRIVER, ")
               .arg(driver)
        + missingDriverEnd;
}

bool OdbcConnectionString::isMissingDriverMessage(const QString &message) { return message.endsWith(missingDriverEnd); }

bool OdbcConnectionString::isFreeTds(const QString &driver)
{
    return driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive);
}

OdbcConnectionString::ClosingBrace OdbcConnectionString::closingBraceForFreeTds(int major, int minor)
{
    if (major > 1 || (major == 1 && minor >= 4))
        return ClosingBrace::Doubled;
    return ClosingBrace::Verbatim;
}

OdbcConnectionString::ClosingBrace OdbcConnectionString::detectClosingBrace(const QString &driver)
{
    if (!isFreeTds(driver))
        return ClosingBrace::Doubled;
    const QString library = resolveLibrary(driver.contains(u'/') ? driver : registeredLibrary(driver));
    QFile file(library);
    if (library.isEmpty() || !file.open(QIODevice::ReadOnly))
        return ClosingBrace::Unknown;
    // FreeTDS writes "freetds v<major>.<minor>.<patch>" into each library.
    static const QRegularExpression versionText(QStringLiteral("freetds v(\\d+)\\.(\\d+)"));
    const QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("freetds v");
    if (at < 0)
        return ClosingBrace::Unknown;
    const QRegularExpressionMatch match = versionText.match(QString::fromLatin1(bytes.mid(at, 24)));
    if (!match.hasMatch())
        return ClosingBrace::Unknown;
    return closingBraceForFreeTds(match.captured(1).toInt(), match.captured(2).toInt());
}

OdbcConnectionString::OdbcConnectionString(QString driver) : m_driver(std::move(driver)) {}

OdbcConnectionString::OdbcConnectionString(QString driver, ClosingBrace closingBrace)
    : m_driver(std::move(driver)), m_ruleKnown(true), m_closingBrace(closingBrace)
{
}

OdbcConnectionString::ClosingBrace OdbcConnectionString::closingBrace() const
{
    if (!m_ruleKnown) {
        m_closingBrace = detectClosingBrace(m_driver);
        m_ruleKnown = true;
    }
    return m_closingBrace;
}

QString OdbcConnectionString::quote(const QString &name, const QString &value, bool forceBraces) const
{
    const QString setting = settingName(name);
    if (value.contains(QChar(u'\0')))
        throw refused(setting, QStringLiteral("contém um caractere NUL"));
    // Qt's ODBC driver reads any connection string holding ".dsn" as the
    // path of a file data source.
    if (value.contains(QLatin1String(".dsn"), Qt::CaseInsensitive))
        throw refused(setting, QStringLiteral("contém o texto \".dsn\""));

    bool braces = forceBraces || value != value.trimmed();
    for (const QChar c : value) {
        if (specialCharacters.contains(c))
            braces = true;
    }
    if (!braces)
        return value;
    if (!value.contains(u'}'))
        return u'{' + value + u'}';
    switch (closingBrace()) {
    case ClosingBrace::Doubled:
        return u'{' + QString(value).replace(u'}', QLatin1String("}}")) + u'}';
    case ClosingBrace::Verbatim:
        if (value.contains(QLatin1String("};")))
            throw refused(setting, QStringLiteral("esta versão do driver não lê \"};\" dentro de um valor"));
        return u'{' + value + u'}';
    case ClosingBrace::Unknown:
        break;
    }
    throw refused(setting, QStringLiteral("a versão do driver é desconhecida, então um \"}\" não pode ser escrito com segurança"));
}

QString OdbcConnectionString::build(const ConnectionSettings &settings) const
{
    if (m_driver.contains(u'{') || m_driver.contains(u'}') || m_driver.contains(u';'))
        throw refused(QStringLiteral("o nome do driver"), QStringLiteral("contém uma chave ou um ponto e vírgula"));
    const bool freeTds = isFreeTds(m_driver);
    const QString server = quote(QStringLiteral("SERVER"), settings.server);
    const QString database = quote(QStringLiteral("DATABASE"), settings.database);
    const QString user = quote(QStringLiteral("UID"), settings.username);
    const QString password = quote(QStringLiteral("PWD"), settings.password, true);
    if (freeTds) {
        const QString tail = settings.encryption == LinkEncryption::Optional ? freeTdsTail
                                                                             : freeTdsTail + freeTdsRequired;
        return QStringLiteral("DRIVER={%1};SERVER=%2;DATABASE=%3;UID=%4;PWD=%5;%6")
            .arg(m_driver, server, database, user, password, tail);
    }
    const QString tail = settings.encryption == LinkEncryption::Required ? microsoftChecking : microsoftTrusting;
    return QStringLiteral("Driver={%1};Server=%2;Database=%3;UID=%4;PWD=%5;%6")
        .arg(m_driver, server, database, user, password, tail);
}
