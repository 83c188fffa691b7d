#pragma once

#include <QString>

// SQL Server client aliases registered on the workstation.
class TGetAliasSQL {
public:
    static constexpr quint32 KEY_READ_MASK = 0x20019;
    static constexpr quint32 KEY_WOW64_64KEY_MASK = 0x0100;
    static inline const QString ConnectToKey = QStringLiteral("SOFTWARE\\Microsoft\\MSSQLServer\\Client\\ConnectTo");

    // True when this is a 32-bit process on 64-bit Windows.
    static bool IsWow64();
    // Read access, in the 64-bit view when IsWow64, where the client tools
    // keep their aliases.
    static quint32 GetRegistryView();
    // The server address registered for AliasName ("" names the key's
    // default value): what follows the first comma of the value, or the
    // whole value when it has none. Empty when the key or value is absent.
    static QString GetConnectionString(const QString &AliasName);

    // Tests decide what IsWow64 answers.
    static void setWow64ForTesting(int answer); // -1 real, 0 false, 1 true
};
