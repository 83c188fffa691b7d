#pragma once

#include "ConnectionSettings.h"

#include <QString>
#include <QStringList>

// Builds the ODBC connection string for SQL Server from the connection's
// settings, for FreeTDS or for Microsoft's SQL Server driver.
//
// Every value is written so that nothing inside it can end it early or add
// an attribute: a value holding a character the ODBC grammar treats
// specially is wrapped in braces, the password always is. Drivers differ
// on a '}' inside braces, so the writer is told (or finds out) which rule
// the driver follows; a value that cannot be written safely under that
// rule is refused with a DbError of kind Connect whose text names the
// setting, never its value.
class OdbcConnectionString {
public:
    // How the driver reads a '}' inside a braced value.
    enum class ClosingBrace {
        Doubled,  // the ODBC rule: "}}" stands for one '}' (FreeTDS 1.4+, Microsoft)
        Verbatim, // "}}" is read as two; the value ends at the first "};" (FreeTDS 1.3)
        Unknown,  // not known yet: a '}' goes only where FreeTDS needs no braces
    };

    // The driver named by BANDELI_ODBC_DRIVER, else "FreeTDS" ("ODBC Driver
    // 18 for SQL Server" on Windows).
    static QString defaultDriver();
    // A FreeTDS driver, by its registered name, by its library's path, or
    // by the library the ODBC installer has registered for the name.
    static bool isFreeTds(const QString &driver);
    static ClosingBrace closingBraceForFreeTds(int major, int minor);
    // The rule for a FreeTDS version as SQLGetInfo(SQL_DRIVER_VER) gives it.
    static ClosingBrace closingBraceForDriverVersion(const QString &version);
    // Finds the rule of an installed driver. Microsoft's driver follows the
    // ODBC rule. FreeTDS: the rule of its version, once a connection of this
    // process has told it (learnDriverVersion); Unknown before that.
    static ClosingBrace detectClosingBrace(const QString &driver);
    // Called with SQLGetInfo's SQL_DRIVER_VER after a connection opened.
    static void learnDriverVersion(const QString &driver, const QString &version);
    static void forgetLearnedRules(); // for tests

    // The drivers the ODBC installer lists: unixODBC's list (honouring
    // ODBCSYSINI and ODBCINSTINI), or on Windows the registry's ODBCINST.INI
    // "ODBC Drivers". Empty when it cannot be read.
    static QStringList installedDrivers();
    // Whether installedDrivers() can be asked on this build.
    static bool canListDrivers();
    // What to tell the user when `driver` is not among `installed`: which
    // driver is missing and what to install, in Portuguese. Empty when it
    // is installed (names compare without regard to letter case).
    static QString missingDriverMessage(const QString &driver, const QStringList &installed);
    // Whether `message` is one of missingDriverMessage's: it says all there
    // is to say, so no advice about the server goes before it.
    static bool isMissingDriverMessage(const QString &message);

    // The rule is detected lazily, only when a value holds a '}'.
    explicit OdbcConnectionString(QString driver = defaultDriver());
    OdbcConnectionString(QString driver, ClosingBrace closingBrace);

    const QString &driver() const { return m_driver; }

    // The link's encryption follows settings.encryption (FreeTDS
    // "Encryption=require", Microsoft's "TrustServerCertificate=no" for a
    // checked certificate). FreeTDS checks a certificate only through its
    // configuration file: a checked link names the program's section for
    // the server (SERVERNAME=, see FreeTdsCheckedLink) instead of the
    // server itself. Throws DbError (Kind::Connect) for a value that cannot
    // be written.
    QString build(const ConnectionSettings &settings) const;

    // One value as it goes after "name=". forceBraces wraps even a plain one.
    QString quote(const QString &name, const QString &value, bool forceBraces = false) const;

private:
    ClosingBrace closingBrace() const;

    QString m_driver;
    mutable bool m_ruleKnown = false;
    mutable ClosingBrace m_closingBrace = ClosingBrace::Unknown;
};
