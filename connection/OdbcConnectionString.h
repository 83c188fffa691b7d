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
        Unknown,  // the rule could not be found out: no value may hold a '}'
    };

    // The driver named by BANDELI_ODBC_DRIVER, else "FreeTDS" ("ODBC Driver
    // 18 for SQL Server" on Windows).
    static QString defaultDriver();
    // A FreeTDS driver, by its registered name or by its library's path.
    static bool isFreeTds(const QString &driver);
    static ClosingBrace closingBraceForFreeTds(int major, int minor);
    // Finds the rule of an installed driver. FreeTDS: from the version
    // written into its library, found through the ODBC installer's driver
    // list; Unknown when that fails. Other drivers follow the ODBC rule.
    static ClosingBrace detectClosingBrace(const QString &driver);

    // The drivers the ODBC installer lists on Windows (the registry's
    // ODBCINST.INI "ODBC Drivers"); empty on other systems.
    static QStringList installedDrivers();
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
    // checked certificate). Throws DbError (Kind::Connect) for a value that
    // cannot be written.
    QString build(const ConnectionSettings &settings) const;

    // One value as it goes after "name=". forceBraces wraps even a plain one.
    QString quote(const QString &name, const QString &value, bool forceBraces = false) const;

private:
    ClosingBrace closingBrace() const;

    QString m_driver;
    mutable bool m_ruleKnown = false;
    mutable ClosingBrace m_closingBrace = ClosingBrace::Unknown;
};
