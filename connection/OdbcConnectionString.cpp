#include "OdbcConnectionString.h"

#include "DbError.h"
#include "FreeTdsCheckedLink.h"

#include <QHash>
#include <QRegularExpression>
#include <QSettings>

#include <mutex>

#if defined(BANDELI_HAVE_ODBCINST)
#include <odbcinst.h>
#endif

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

// The FreeTDS rule learned from connected drivers (SQLGetInfo), by driver.
std::mutex learnedMutex;
QHash<QString, OdbcConnectionString::ClosingBrace> learnedRules;

#if defined(BANDELI_HAVE_ODBCINST)
// The library a driver is registered with, as the driver manager reads its
// file (ODBCSYSINI, ODBCINSTINI and the user's file all honoured).
QString registeredLibrary(const QString &driver)
{
    char library[4096] = {};
    const QByteArray section = driver.toUtf8();
    const int length = SQLGetPrivateProfileString(section.constData(), "Driver", "", library, int(sizeof library),
                                                  "odbcinst.ini");
    return length > 0 ? QString::fromUtf8(library) : QString();
}
#endif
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
#elif defined(BANDELI_HAVE_ODBCINST)
    // The driver manager's own list: names separated by NUL, ended by two.
    QByteArray names(64 * 1024, '\0');
    WORD used = 0;
    if (!SQLGetInstalledDrivers(names.data(), WORD(names.size() - 1), &used))
        return {};
    QStringList drivers;
    for (const QByteArray &name : names.left(used).split('\0')) {
        if (!name.isEmpty())
            drivers << QString::fromUtf8(name);
    }
    return drivers;
#else
    return {};
#endif
}

bool OdbcConnectionString::canListDrivers()
{
#if defined(Q_OS_WIN) || defined(BANDELI_HAVE_ODBCINST)
    return true;
#else
    return false;
#endif
}

QString OdbcConnectionString::missingDriverMessage(const QString &driver, const QStringList &installed)
{
    // A driver given by its library's path needs no registration.
    if (installed.contains(driver, Qt::CaseInsensitive) || driver.contains(u'/'))
        return QString();
    if (driver.compare(microsoftDriver, Qt::CaseInsensitive) == 0)
        return QStringLiteral("O driver ODBC da Microsoft para o SQL Server não está instalado neste computador.\n\n"
                              "Instale o \"Microsoft ODBC Driver 18 for SQL Server\" (versão x64), que a Microsoft "
                              "distribui gratuitamente, ")
            + missingDriverEnd;
#ifndef Q_OS_WIN
    if (driver.compare(freeTdsDriver, Qt::CaseInsensitive) == 0)
        return QStringLiteral("O driver ODBC \"FreeTDS\" não está registrado no unixODBC deste computador.\n\n"
                              "Instale o pacote tdsodbc e registre o driver (o pacote do Bandeli o registra ao ser "
                              "instalado; para registrar de novo: dpkg-reconfigure bandeli), ")
            + missingDriverEnd;
#endif
    return QStringLiteral("O driver ODBC \"%1\" não está instalado neste computador.\n\n"
                          "Instale esse driver, ou indique um driver instalado na variável de ambiente "
                          "BANDELI_ODBC_DRIVER, ")
               .arg(driver)
        + missingDriverEnd;
}

bool OdbcConnectionString::isMissingDriverMessage(const QString &message) { return message.endsWith(missingDriverEnd); }

bool OdbcConnectionString::isFreeTds(const QString &driver)
{
    if (driver.contains(QLatin1String("FreeTDS"), Qt::CaseInsensitive)
        || driver.contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive))
        return true;
#if defined(BANDELI_HAVE_ODBCINST)
    // Registered under another name: the library tells.
    return registeredLibrary(driver).contains(QLatin1String("tdsodbc"), Qt::CaseInsensitive);
#else
    return false;
#endif
}

OdbcConnectionString::ClosingBrace OdbcConnectionString::closingBraceForFreeTds(int major, int minor)
{
    if (major > 1 || (major == 1 && minor >= 4))
        return ClosingBrace::Doubled;
    return ClosingBrace::Verbatim;
}

OdbcConnectionString::ClosingBrace OdbcConnectionString::closingBraceForDriverVersion(const QString &version)
{
    // FreeTDS gives its version as "01.03.0017" (or "1.3.17").
    static const QRegularExpression numbers(QStringLiteral("^\\s*v?(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = numbers.match(version);
    if (!match.hasMatch())
        return ClosingBrace::Unknown;
    return closingBraceForFreeTds(match.captured(1).toInt(), match.captured(2).toInt());
}

void OdbcConnectionString::learnDriverVersion(const QString &driver, const QString &version)
{
    if (!isFreeTds(driver))
        return;
    const ClosingBrace rule = closingBraceForDriverVersion(version);
    if (rule == ClosingBrace::Unknown)
        return;
    std::lock_guard lock(learnedMutex);
    learnedRules.insert(driver, rule);
}

void OdbcConnectionString::forgetLearnedRules()
{
    std::lock_guard lock(learnedMutex);
    learnedRules.clear();
}

OdbcConnectionString::ClosingBrace OdbcConnectionString::detectClosingBrace(const QString &driver)
{
    // Microsoft's driver follows the ODBC rule, as its documentation says.
    if (!isFreeTds(driver))
        return ClosingBrace::Doubled;
    // FreeTDS changed its reading in 1.4; which one is installed is known
    // once a connection has asked the driver (SQLGetInfo).
    std::lock_guard lock(learnedMutex);
    return learnedRules.value(driver, ClosingBrace::Unknown);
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
        // Every FreeTDS reads a value without braces up to the next ';', so
        // a '}' needs no braces when nothing else in the value does.
        if (isFreeTds(m_driver) && !value.contains(u';') && !value.startsWith(u'{') && value == value.trimmed())
            return value;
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
#ifndef Q_OS_WIN
        if (settings.encryption == LinkEncryption::Required) {
            // The server's certificate is checked through a section of the
            // program's FreeTDS configuration (FreeTdsCheckedLink), which
            // holds the server's address; the section's name stands for it.
            FreeTdsCheckedLink::parseServer(settings.server);
            const QString section = FreeTdsCheckedLink::sectionName(settings.server, FreeTdsCheckedLink::authorityFile());
            return QStringLiteral("DRIVER={%1};SERVERNAME=%2;DATABASE=%3;UID=%4;PWD=%5;%6")
                .arg(m_driver, section, database, user, password, tail);
        }
#endif
        return QStringLiteral("DRIVER={%1};SERVER=%2;DATABASE=%3;UID=%4;PWD=%5;%6")
            .arg(m_driver, server, database, user, password, tail);
    }
    const QString tail = settings.encryption == LinkEncryption::Required ? microsoftChecking : microsoftTrusting;
    return QStringLiteral("Driver={%1};Server=%2;Database=%3;UID=%4;PWD=%5;%6")
        .arg(m_driver, server, database, user, password, tail);
}
