#include "ConsoleClaim.h"

#include "ConnectionSettings.h"
#include "DbError.h"
#include "FileLock.h"
#include "util/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

namespace {
const QString resource = QStringLiteral("Bandeli_Console");

// Asks for the session's application lock without waiting; 0 or 1 is
// granted, a negative code refused (-1: held by another session).
const QString takeAppLockSql = QStringLiteral(
    " Declare @Resultado int;  Exec @Resultado = sp_getapplock @Resource = N'");
const QString takeAppLockFim = QStringLiteral(
    "',   @LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0;  Select @Resultado Resultado ");

// The workstation of the session holding the lock. Needs the right to see
// the server's state; without it the holder stays unnamed.
const QString holderSql = QStringLiteral(
    " Select Top 1 S.host_name Estacao  From sys.dm_tran_locks L  Inner Join sys.dm_exec_sessions S    On S.session_id = L.request_session_id  Where L.resource_type = 'APPLICATION'    and L.resource_database_id = DB_ID()    and L.request_mode = 'X'    and L.resource_description Like '%[[]");
const QString holderFim = QStringLiteral("]%' ");

// Branch 1 keeps the name consoles have always used; a branch above it
// adds its number, so that each branch has a claim of its own.
const QString branchSuffix = QStringLiteral("_Filial_");

const QString folderLockSuffix = QStringLiteral(".lock");
}

ConsoleClaim::ConsoleClaim() = default;
ConsoleClaim::~ConsoleClaim() = default;

QString ConsoleClaim::resourceName(int filial)
{
    return filial == 1 ? resource : resource + branchSuffix + QString::number(filial);
}

QString ConsoleClaim::folderLockPath(const ConnectionSettings &settings)
{
    return QDir(settings.embeddedFolder()).filePath(resourceName(settings.filial) + folderLockSuffix);
}

ConsoleClaim::Result ConsoleClaim::take(const ConnectionSettings &settings, const Runner &run)
{
    Result result;
    if (settings.isEmbedded()) {
        if (!m_folderLock)
            m_folderLock = std::make_unique<FileLock>(folderLockPath(settings));
        if (m_folderLock->isLocked() && !m_folderLock->isStillAtPath())
            release();
        const bool wasHeld = m_folderLock->isLocked();
        const QString about = QSysInfo::machineHostName() + QLatin1Char('\n')
            + QString::number(QCoreApplication::applicationPid());
        result.granted = m_folderLock->tryLock(about);
        const QDateTime now = Clock::current().now();
        if (result.granted && !wasHeld)
            m_settleUntil = m_folderLock->tookFreshFile() ? now.addMSecs(settleMs) : QDateTime();
        if (result.granted && m_settleUntil.isValid()) {
            if (now < m_settleUntil) {
                result.granted = false;
                result.settling = true;
                return result;
            }
            m_settleUntil = QDateTime();
        }
        if (!result.granted) {
            if (!m_folderLock->error().isEmpty())
                throw DbError(m_folderLock->error());
            result.holder = m_folderLock->holderText().section(QLatin1Char('\n'), 0, 0).trimmed();
        }
        return result;
    }

    const QString name = resourceName(settings.filial);
    const ResultSet answer = run(takeAppLockSql + name + takeAppLockFim);
    const QString code = QStringLiteral("Resultado");
    result.granted = !answer.isEmpty() && answer.hasColumn(code) && answer.value(0, code).toInt() >= 0;
    if (!result.granted) {
        try {
            const ResultSet holder = run(holderSql + name + holderFim);
            if (!holder.isEmpty() && holder.hasColumn(QStringLiteral("Estacao")))
                result.holder = holder.text(0, QStringLiteral("Estacao")).trimmed();
        } catch (const DbError &) {
            // Not allowed to look: the console is still refused, unnamed.
        }
    }
    return result;
}

void ConsoleClaim::release()
{
    if (m_folderLock)
        m_folderLock->unlock();
    m_settleUntil = QDateTime();
}

bool ConsoleClaim::stillHeld() const
{
    return !m_folderLock || !m_folderLock->isLocked() || m_folderLock->isStillAtPath();
}
