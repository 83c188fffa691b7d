#include "WindowCall.h"

#include "Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

WindowCall::WindowCall(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &WindowCall::onChanged);
}

QString WindowCall::pathFor(const QString &lockPath)
{
    // A lock file: the call file beside it. A lock that is no file (the
    // Windows build's mutex, "Global\\<name>"): a file of that name in the
    // user's temporary folder.
    if (QDir::isAbsolutePath(lockPath) && !lockPath.startsWith(QLatin1String("Global\\")))
        return lockPath + QStringLiteral(".janela");
    return QDir::temp().filePath(lockPath.section(QLatin1Char('\\'), -1) + QStringLiteral(".janela"));
}

bool WindowCall::listen(const QString &path)
{
    m_path = path;
    QFile file(path);
    // Emptied at each start: its size only grows with the calls of this run.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logLine(QStringLiteral("window call file %1 cannot be written (%2): a second copy cannot bring this "
                               "window forward")
                    .arg(path, file.errorString()));
        return false;
    }
    file.close();
    if (!m_watcher.addPath(path)) {
        logLine(QStringLiteral("window call file %1 cannot be watched: a second copy cannot bring this window forward")
                    .arg(path));
        return false;
    }
    return true;
}

bool WindowCall::call(const QString &path)
{
#ifdef Q_OS_WIN
    // Windows lets only the foreground process hand the foreground on: this
    // copy, just started by the user, lets the running one take it.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        logLine(QStringLiteral("window call file %1 cannot be written: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray line = QStringLiteral("%1 %2\n")
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs))
                                .arg(QCoreApplication::applicationPid())
                                .toLatin1();
    return file.write(line) == line.size() && file.flush();
}

void WindowCall::onChanged()
{
    // Some systems stop watching a file that was replaced: watch it again.
    if (!m_watcher.files().contains(m_path) && QFileInfo::exists(m_path))
        m_watcher.addPath(m_path);
    if (QFileInfo(m_path).size() > 0)
        emit called();
}
