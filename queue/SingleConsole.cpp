#include "SingleConsole.h"

#include "connection/ConsoleClaim.h"

#include "connection/Conexao.h"
#include "util/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#endif

namespace {
// The same network however its server was written: an embedded store by
// its folder's real path, a server name without case or outer spaces.
QString networkKey(const Conexao &conexao)
{
    const ConnectionSettings &settings = conexao.settings();
    QString server = settings.server.trimmed();
    if (settings.isEmbedded()) {
        const QFileInfo folder(settings.embeddedFolder());
        const QString path = folder.canonicalFilePath();
        server = ConnectionSettings::embeddedPrefix + (path.isEmpty() ? folder.absoluteFilePath() : path);
    } else {
        server = server.toLower();
    }
    QString key = server + QLatin1Char('|') + settings.database.trimmed().toLower();
    // Two branches of one server may run side by side on one workstation.
    if (settings.filial != 1)
        key += QStringLiteral("|filial %1").arg(settings.filial);
    return key;
}

// A name, not the server text: a server string must not choose a path or
// an object's name.
QString networkName(const Conexao &conexao)
{
    const QByteArray hash = QCryptographicHash::hash(networkKey(conexao).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("bandeli-%1").arg(QString::fromLatin1(hash.toHex().left(16)));
}

#if defined(Q_OS_WIN)
// Earlier versions kept their lock files in the root of the user's
// profile, where nothing else would ever remove them.
void removeOldLockFiles()
{
    QDir home = QDir::home();
    const QStringList names = home.entryList({QStringLiteral("bandeli-????????????????.lock")}, QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        home.remove(name); // one an old copy still holds stays; no harm
}
#endif
}

SingleConsole::SingleConsole(Conexao &conexao, QObject *parent) : QObject(parent), m_conexao(conexao) {}

#if defined(Q_OS_WIN)

SingleConsole::~SingleConsole()
{
    if (m_workstationMutex)
        CloseHandle(static_cast<HANDLE>(m_workstationMutex));
}

QString SingleConsole::workstationLockPath(const QString &) const
{
    // Global: one copy per workstation, whichever session started it.
    return QStringLiteral("Global\\") + networkName(m_conexao);
}

bool SingleConsole::lockWorkstation(const QString &folder)
{
    if (m_workstationMutex)
        return true;
    removeOldLockFiles();
    const QString name = workstationLockPath(folder);
    // The mutex is never waited on: its existence is the claim. Another
    // user's copy made it with a security that refuses us its handle.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, reinterpret_cast<const wchar_t *>(name.utf16()));
    const DWORD error = GetLastError();
    if (mutex && error != ERROR_ALREADY_EXISTS) {
        m_workstationMutex = mutex;
        return true;
    }
    if (mutex)
        CloseHandle(mutex);
    if (!mutex && error != ERROR_ACCESS_DENIED) {
        // No kernel object to be had (never seen): nothing tells another
        // copy apart, so this one runs rather than refusing a restart.
        logLine(QStringLiteral("cannot make the single-copy mutex %1 (error %2): running unchecked").arg(name).arg(error));
        return true;
    }
    logLine(QStringLiteral("another copy runs on this workstation for this network (%1)").arg(name));
    return false;
}

#else

SingleConsole::~SingleConsole() = default;

QString SingleConsole::workstationLockPath(const QString &folder) const
{
    QString dir = folder;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(dir).filePath(networkName(m_conexao) + QStringLiteral(".lock"));
}

bool SingleConsole::lockWorkstation(const QString &folder)
{
    const QString path = workstationLockPath(folder);
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_workstationLock = std::make_unique<QLockFile>(path);
    // Never stale by age: a copy that runs for weeks keeps its lock. A copy
    // that died is found out by its process id.
    m_workstationLock->setStaleLockTime(0);
    if (m_workstationLock->tryLock(0))
        return true;
    qint64 pid = 0;
    QString host, application;
    m_workstationLock->getLockInfo(&pid, &host, &application);
    logLine(QStringLiteral("another copy runs on this workstation for this network (process %1)").arg(pid));
    m_workstationLock.reset();
    return false;
}

#endif

bool SingleConsole::mayRun()
{
    QString holder;
    QString problem;
    bool settling = false;
    const bool held = m_conexao.claimConsole(&holder, &problem, &settling);
    if (held)
        problem.clear();
    if (!m_asked || held != m_held || settling != m_settling
        || (!held && (holder != m_holder || problem != m_problem))) {
        m_asked = true;
        m_held = held;
        m_settling = settling;
        m_holder = held ? QString() : holder;
        m_problem = problem;
        if (held)
            logLine(QStringLiteral("console claim held: this console runs the queues"));
        else if (m_settling)
            logLine(QStringLiteral("console claim taken on a new lock file of the store: the queues start here in "
                                   "%1 s, once no console holding a removed lock file has asked for it")
                        .arg(ConsoleClaim::settleMs / 1000));
        else if (!m_problem.isEmpty())
            logLine(QStringLiteral("console claim could not be asked (%1): queues stopped here").arg(m_problem));
        else
            logLine(QStringLiteral("console claim held elsewhere (%1): lists only")
                        .arg(m_holder.isEmpty() ? QStringLiteral("workstation unknown") : m_holder));
        emit changed();
    }
    return held;
}
