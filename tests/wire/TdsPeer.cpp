/*
 * Runs the loopback test server. start binds the listener and starts an accept thread, which gives
 * each client a TdsSession on a thread of its own. Sessions call back into the peer to log
 * requests, take one-shot faults, share application locks and wait on held tables. All of that
 * state is guarded by one mutex, and m_tablesChanged wakes the waiters. stop joins the accept
 * thread before it takes the session list, so no session can be added afterwards.
 */
#include "TdsPeer.h"

#include "PeerSocket.h"
#include "TdsSession.h"

TdsPeer::TdsPeer(PeerBackendFactory backend, QString user, QString password)
    : m_backend(std::move(backend)), m_user(std::move(user)), m_password(std::move(password))
{
}

TdsPeer::~TdsPeer() { stop(); }

void TdsPeer::start(quint16 port)
{
    m_port = port;
    // With port 0, the system's choice is written back into m_port, which server() then reports.
    m_listener = PeerSocket::listenOnLoopback(&m_port);
    // Cleared before the thread starts, so a stopped peer can be started again.
    m_stopping = false;
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

void TdsPeer::acceptLoop()
{
    while (!m_stopping) {
        // The 50 ms wait bounds how long stop waits for this loop to notice m_stopping.
        if (!PeerSocket::waitReadable(m_listener, 50))
            continue;
        const PeerSocket::Handle client = PeerSocket::accept(m_listener);
        if (client == PeerSocket::none)
            continue;
        // Both the list and the thread's lambda hold the session, so it outlives its thread until
        // stop clears the list.
        auto session = std::make_shared<TdsSession>(client, *this);
        std::lock_guard lock(m_mutex);
        m_sessions.push_back(session);
        m_sessionThreads.emplace_back([session] { session->run(); });
    }
}

void TdsPeer::stop()
{
    // Returns when never started or already stopped, so the destructor can call it again after an
    // explicit stop.
    if (m_listener == PeerSocket::none)
        return;
    {
        // Under the lock, so that a session about to wait for a held table
        // either sees it or gets the wake-up.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_tablesChanged.notify_all();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    PeerSocket::close(m_listener);
    m_listener = PeerSocket::none;
    std::list<std::thread> threads;
    {
        std::lock_guard lock(m_mutex);
        // Only wakes each session's blocking receive; run then ends and closes its own socket.
        for (const auto &session : m_sessions)
            session->shutdown();
        threads.swap(m_sessionThreads);
    }
    // Joined outside the lock, because a finishing session takes m_mutex itself through
    // releaseAppLocks.
    for (std::thread &thread : threads)
        thread.join();
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

QString TdsPeer::server() const { return QStringLiteral("127.0.0.1,%1").arg(m_port); }

void TdsPeer::dropDuringBatch(const QString &containing, bool runFirst)
{
    std::lock_guard lock(m_mutex);
    m_dropText = containing;
    m_dropArmed = true;
    m_dropRunFirst = runFirst;
}

void TdsPeer::refuseLogins(int count)
{
    std::lock_guard lock(m_mutex);
    m_refusals = count;
}

void TdsPeer::offerEncryption(Encryption encryption)
{
    std::lock_guard lock(m_mutex);
    m_encryption = std::move(encryption);
}

TdsPeer::Encryption TdsPeer::encryption() const
{
    std::lock_guard lock(m_mutex);
    return m_encryption;
}

QByteArray TdsPeer::wire() const
{
    std::lock_guard lock(m_mutex);
    return m_wire;
}

void TdsPeer::captureWire(const char *data, qint64 size)
{
    std::lock_guard lock(m_mutex);
    m_wire.append(data, size);
}

QStringList TdsPeer::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

void TdsPeer::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
    m_wire.clear();
}

int TdsPeer::logCount(const QString &prefix) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const QString &line : m_log)
        count += line.startsWith(prefix) ? 1 : 0;
    return count;
}

int TdsPeer::batchesContaining(const QString &text) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const QString &line : m_log)
        count += line.startsWith(QLatin1String("batch ")) && line.contains(text) ? 1 : 0;
    return count;
}

int TdsPeer::getAppLock(const QString &resource, const void *session, const QString &host)
{
    std::lock_guard lock(m_mutex);
    const auto held = m_appLocks.constFind(resource);
    // The same session asking again is granted afresh and its host updated. Another session's hold
    // refuses at once, with no wait.
    if (held != m_appLocks.cend() && held->session != session)
        return -1;
    m_appLocks.insert(resource, AppLock{session, host});
    return 0;
}

void TdsPeer::releaseAppLock(const QString &resource, const void *session)
{
    std::lock_guard lock(m_mutex);
    const auto held = m_appLocks.constFind(resource);
    // Only the owner can release. A release by another session, or of a free resource, does
    // nothing.
    if (held != m_appLocks.cend() && held->session == session)
        m_appLocks.remove(resource);
}

void TdsPeer::releaseAppLocks(const void *session)
{
    std::lock_guard lock(m_mutex);
    m_appLocks.removeIf([session](const auto &entry) { return entry.value().session == session; });
}

QString TdsPeer::appLockHost(const QString &resource) const
{
    std::lock_guard lock(m_mutex);
    // A free resource yields a default AppLock, whose host is empty.
    return m_appLocks.value(resource).host;
}

void TdsPeer::record(const QString &line)
{
    std::lock_guard lock(m_mutex);
    m_log << line;
}

bool TdsPeer::takeRefusal()
{
    std::lock_guard lock(m_mutex);
    // Each refused login uses up one count; zero or a negative count refuses none.
    if (m_refusals <= 0)
        return false;
    --m_refusals;
    return true;
}

TdsPeer::Drop TdsPeer::takeDrop(const QString &batch)
{
    std::lock_guard lock(m_mutex);
    // The first matching batch disarms the drop, so later batches with the same text run normally.
    if (!m_dropArmed || !batch.contains(m_dropText))
        return {};
    m_dropArmed = false;
    return {true, m_dropRunFirst};
}

bool TdsPeer::accepts(const QString &user, const QString &password) const
{
    return user == m_user && password == m_password;
}

void TdsPeer::holdTable(const QString &table)
{
    std::lock_guard lock(m_mutex);
    m_heldTables << table;
}

void TdsPeer::releaseTable(const QString &table)
{
    {
        std::lock_guard lock(m_mutex);
        m_heldTables.removeAll(table);
    }
    m_tablesChanged.notify_all();
}

QString TdsPeer::waitForTables(const QString &batch, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const auto inTheWay = [&] {
        // Matches a substring in any case, so a held name inside a longer name or a comment also
        // blocks.
        for (const QString &table : std::as_const(m_heldTables))
            if (batch.contains(table, Qt::CaseInsensitive))
                return table;
        return QString();
    };
    const auto free = [&] { return m_stopping || inTheWay().isEmpty(); };
    // A negative timeout, as LOCK_TIMEOUT -1, waits with no limit.
    if (timeoutMs < 0)
        m_tablesChanged.wait(lock, free);
    else
        m_tablesChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), free);
    // A stopping peer reports nothing in the way, so waiting sessions go on and then shut down.
    return m_stopping ? QString() : inTheWay();
}
