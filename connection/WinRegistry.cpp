/*
 * Reads string values from one key under HKEY_LOCAL_MACHINE. openKeyReadOnly opens the key and
 * closes any earlier one, readString queries values in that key, and closeKey or the destructor
 * releases it.
 */
#include "WinRegistry.h"

#include "util/AppError.h"

#include <vector>

bool WinRegistry::openKeyReadOnly(const QString &path, quint32 access)
{
    // Closing first means each object holds at most one key handle, so reopening does not leave
    // the old handle open.
    closeKey();
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, reinterpret_cast<LPCWSTR>(path.utf16()), 0, access, &m_key)
        == ERROR_SUCCESS;
}

void WinRegistry::closeKey()
{
    if (m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
}

std::optional<QString> WinRegistry::readString(const QString &name)
{
    DWORD type = 0;
    DWORD size = 0;
    const auto valueName = reinterpret_cast<LPCWSTR>(name.utf16());
    // The first query passes no buffer. It only learns the value's type and its size in bytes, and
    // a failed query gives nullopt.
    if (RegQueryValueExW(m_key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        throw AppError(QStringLiteral("Tipo de dado inválido para \"%1\".").arg(name));
    // One extra zeroed wide character keeps the text terminated even when the stored string has no
    // terminator. For example, a size of 10 bytes gives a buffer of 6 characters.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(m_key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return QString::fromWCharArray(buffer.data());
}
