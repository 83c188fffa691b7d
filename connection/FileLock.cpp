#include "FileLock.h"

#include <QDir>
#include <QFile>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

FileLock::FileLock(QString path) : m_path(std::move(path)) {}

FileLock::~FileLock() { unlock(); }

#if defined(_WIN32)

bool FileLock::tryLock(const QString &about)
{
    if (isLocked())
        return true;
    m_error.clear();
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(m_path.utf16()), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        m_error = QStringLiteral("não foi possível abrir %1 (erro %2)").arg(QDir::toNativeSeparators(m_path)).arg(GetLastError());
        return false;
    }
    // A byte far past the end is locked, not the text: Windows locks are
    // mandatory, and readers must still see who holds the lock.
    OVERLAPPED at = {};
    at.OffsetHigh = 1;
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        CloseHandle(handle);
        return false;
    }
    LARGE_INTEGER size = {};
    m_tookFresh = !GetFileSizeEx(handle, &size) || size.QuadPart == 0;
    const QByteArray text = about.toUtf8() + '\n';
    DWORD written = 0;
    SetFilePointer(handle, 0, nullptr, FILE_BEGIN);
    WriteFile(handle, text.constData(), DWORD(text.size()), &written, nullptr);
    SetEndOfFile(handle);
    FlushFileBuffers(handle);
    m_handle = handle;
    return true;
}

void FileLock::unlock()
{
    if (!m_handle)
        return;
    OVERLAPPED at = {};
    at.OffsetHigh = 1;
    UnlockFileEx(static_cast<HANDLE>(m_handle), 0, 1, 0, &at);
    CloseHandle(static_cast<HANDLE>(m_handle));
    m_handle = nullptr;
}

bool FileLock::isLocked() const { return m_handle != nullptr; }

bool FileLock::isStillAtPath() const
{
    if (!m_handle)
        return false;
    BY_HANDLE_FILE_INFORMATION held = {};
    if (!GetFileInformationByHandle(static_cast<HANDLE>(m_handle), &held))
        return false;
    // Opened for no access at all: it conflicts with no sharing mode.
    HANDLE atPath = CreateFileW(reinterpret_cast<const wchar_t *>(m_path.utf16()), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (atPath == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION found = {};
    const bool ok = GetFileInformationByHandle(atPath, &found);
    CloseHandle(atPath);
    return ok && found.dwVolumeSerialNumber == held.dwVolumeSerialNumber
        && found.nFileIndexHigh == held.nFileIndexHigh && found.nFileIndexLow == held.nFileIndexLow;
}

#else

bool FileLock::tryLock(const QString &about)
{
    if (isLocked())
        return true;
    m_error.clear();
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        m_error = QStringLiteral("não foi possível abrir %1: %2").arg(QDir::toNativeSeparators(m_path), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // flock, not fcntl: its lock belongs to this open file, so a second
    // lock from the same process is refused like one from another process,
    // and closing some other descriptor of the file does not drop it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    struct stat before = {};
    m_tookFresh = ::fstat(fd, &before) != 0 || before.st_size == 0;
    const QByteArray text = about.toUtf8() + '\n';
    if (::ftruncate(fd, 0) == 0) {
        const ssize_t written = ::pwrite(fd, text.constData(), size_t(text.size()), 0);
        Q_UNUSED(written); // who holds it is shown as a courtesy; the lock is what counts
    }
    m_fd = fd;
    return true;
}

void FileLock::unlock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}

bool FileLock::isLocked() const { return m_fd >= 0; }

bool FileLock::isStillAtPath() const
{
    if (m_fd < 0)
        return false;
    struct stat held = {};
    struct stat atPath = {};
    if (::fstat(m_fd, &held) != 0 || ::stat(QFile::encodeName(m_path).constData(), &atPath) != 0)
        return false;
    return held.st_dev == atPath.st_dev && held.st_ino == atPath.st_ino;
}

#endif

QString FileLock::holderText() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.read(1024)).trimmed();
}
