#pragma once

// Windows only: an open printer of the spooler, closed when it goes.

#include <QString>

#include <qt_windows.h>
#include <winspool.h>

#include <string>

namespace WinSpooler {

class PrinterHandle {
public:
    explicit PrinterHandle(const QString &name)
    {
        std::wstring wide = name.toStdWString();
        if (!OpenPrinterW(wide.data(), &m_handle, nullptr)) {
            m_error = GetLastError();
            m_handle = nullptr;
        }
    }
    ~PrinterHandle()
    {
        if (m_handle)
            ClosePrinter(m_handle);
    }
    PrinterHandle(const PrinterHandle &) = delete;
    PrinterHandle &operator=(const PrinterHandle &) = delete;

    HANDLE handle() const { return m_handle; }
    // Why it could not be opened (GetLastError); ERROR_INVALID_PRINTER_NAME:
    // the spooler has no printer of that name.
    DWORD error() const { return m_error; }

private:
    HANDLE m_handle = nullptr;
    DWORD m_error = 0;
};

} // namespace WinSpooler
