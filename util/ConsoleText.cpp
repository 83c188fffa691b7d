#include "ConsoleText.h"

#include <QByteArray>

#if defined(Q_OS_WIN)
#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>
#endif

void writeConsoleText(std::FILE *stream, const QString &text)
{
#if defined(Q_OS_WIN)
    const int descriptor = _fileno(stream);
    if (descriptor < 0)
        return; // a window program without a console: nowhere to write
    std::fflush(stream);
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        WriteConsoleW(handle, reinterpret_cast<const wchar_t *>(text.utf16()), DWORD(text.size()), &written, nullptr);
        return;
    }
    // A text-mode stream would make "\n" into "\r\n", which scripts that
    // read the version take as part of it.
    _setmode(descriptor, _O_BINARY);
#endif
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}
