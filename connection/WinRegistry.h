#pragma once

#include "Registry.h"

#include <windows.h>

// The Windows registry under HKEY_LOCAL_MACHINE. Compiled on Windows only.
class WinRegistry : public Registry {
public:
    WinRegistry() = default;
    ~WinRegistry() override { closeKey(); }
    Q_DISABLE_COPY_MOVE(WinRegistry) // closes its key when it goes
    bool openKeyReadOnly(const QString &path, quint32 access) override;
    void closeKey() override;
    std::optional<QString> readString(const QString &name) override;

private:
    HKEY m_key = nullptr;
};
