#include "LogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

LogFile::LogFile(QString path, qint64 maxBytes, int keptFiles)
    : m_path(std::move(path)), m_maxBytes(maxBytes), m_keptFiles(keptFiles < 1 ? 1 : keptFiles)
{
}

QString LogFile::rotatedPath(int n) const { return n == 0 ? m_path : m_path + QLatin1Char('.') + QString::number(n); }

bool LogFile::append(const QByteArray &lines)
{
    const QFileInfo info(m_path);
    // A line longer than the limit still gets written, alone in its file.
    if (info.exists() && info.size() > 0 && info.size() + lines.size() > m_maxBytes)
        rotate();
    QDir().mkpath(info.absolutePath());
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(lines) == lines.size() && file.flush();
}

void LogFile::rotate()
{
    // The oldest kept file makes room; every other moves one place older.
    // A move that fails (a file held open elsewhere, a folder in the way)
    // is not passed over: the current file is emptied instead, so the log
    // never outgrows its limit; the lines lost are the oldest of it.
    QFile::remove(rotatedPath(m_keptFiles - 1));
    for (int n = m_keptFiles - 2; n >= 0; --n) {
        if (!QFile::exists(rotatedPath(n)))
            continue;
        if (QFile::exists(rotatedPath(n + 1)))
            QFile::remove(rotatedPath(n + 1));
        if (QFile::rename(rotatedPath(n), rotatedPath(n + 1)))
            continue;
        if (n == 0 && !QFile::resize(m_path, 0))
            QFile::remove(m_path);
    }
}

QString defaultLogFilePath()
{
#if defined(Q_OS_WIN)
    // Beside the user's data folder (%LOCALAPPDATA%\Bandeli\Banco).
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Bandeli/bandeli.log");
#else
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // Relative values are to be ignored, as for every XDG base folder.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/bandeli/bandeli.log");
#endif
}

bool standardErrorIsTerminal()
{
#if defined(Q_OS_WIN)
    // A window program started without a console has no standard error
    // at all (its descriptor is negative), which _isatty must not be given.
    const int descriptor = _fileno(stderr);
    return descriptor >= 0 && _isatty(descriptor) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}
