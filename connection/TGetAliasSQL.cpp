/*
 * Reads a SQL Server client alias from the system registry. A 32-bit process on 64-bit Windows
 * reads the 64-bit view, and tests can fix that answer through a file-local override.
 */
#include "TGetAliasSQL.h"

#include "Registry.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {
int wow64Answer = -1;
}

void TGetAliasSQL::setWow64ForTesting(int answer) { wow64Answer = answer; }

bool TGetAliasSQL::IsWow64()
{
    // Any non-negative override replaces detection; only 1 means true.
    if (wow64Answer >= 0)
        return wow64Answer == 1;
#ifdef Q_OS_WIN
    // Every Windows the program runs on has IsWow64Process.
    BOOL result = FALSE;
    return IsWow64Process(GetCurrentProcess(), &result) && result;
#else
    return false;
#endif
}

quint32 TGetAliasSQL::GetRegistryView()
{
    return IsWow64() ? (KEY_READ_MASK | KEY_WOW64_64KEY_MASK) : KEY_READ_MASK;
}

QString TGetAliasSQL::GetConnectionString(const QString &AliasName)
{
    Registry &registry = Registry::system();
    if (!registry.openKeyReadOnly(ConnectToKey, GetRegistryView()))
        return QString();
    // Closes the key on every return path once it has been opened.
    struct CloseOnExit {
        Registry &r;
        ~CloseOnExit() { r.closeKey(); }
    } closer{registry};

    const std::optional<QString> value = registry.readString(AliasName);
    if (!value)
        return QString();
    // A value such as "tcp,host,1433" gives "host,1433".
    const qsizetype comma = value->indexOf(QLatin1Char(','));
    return comma < 0 ? *value : value->mid(comma + 1);
}
