// One copy per workstation and network: a second copy on the same network
// is refused while the first runs and let in the moment it ends; another
// network is never in the way. On Windows the hold is a named mutex, so
// nothing is left in the user's profile.
#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "queue/SingleConsole.h"
#include "util/Log.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSingleConsole : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setLogEnabled(false); }
    void secondCopyOnOneNetworkWaitsForTheFirst_data();
    void secondCopyOnOneNetworkWaitsForTheFirst();
    void otherNetworkIsNotInTheWay();

private:
    QTemporaryDir m_dir;
    QString store(const QString &name);
};

QString TestSingleConsole::store(const QString &name)
{
    const QString folder = m_dir.filePath(name);
    if (!QDir(folder).exists())
        DemoStore::createEmpty(folder);
    return DemoStore::serverFor(folder);
}

void TestSingleConsole::secondCopyOnOneNetworkWaitsForTheFirst_data()
{
    // The same network however its folder is written.
    QTest::addColumn<QString>("secondServerSuffix");
    QTest::newRow("same text") << QString();
    QTest::newRow("trailing separator") << QStringLiteral("/");
}

void TestSingleConsole::secondCopyOnOneNetworkWaitsForTheFirst()
{
    QFETCH(QString, secondServerSuffix);
    const QString lockFolder = m_dir.filePath(QStringLiteral("locks"));
    Conexao first;
    first.setServer(store(QStringLiteral("loja")));
    Conexao second;
    second.setServer(store(QStringLiteral("loja")) + secondServerSuffix);

    auto running = std::make_unique<SingleConsole>(first);
    QVERIFY(running->lockWorkstation(lockFolder));
    QCOMPARE(SingleConsole(second).workstationLockPath(lockFolder), running->workstationLockPath(lockFolder));
    {
        SingleConsole again(second);
        QVERIFY(!again.lockWorkstation(lockFolder));
    }
    running.reset(); // the first copy ends
    SingleConsole next(second);
    QVERIFY(next.lockWorkstation(lockFolder));
#if defined(Q_OS_WIN)
    // A kernel object: nothing for the user to find, or to clear by hand.
    QVERIFY(next.workstationLockPath(lockFolder).startsWith(QStringLiteral("Global\\bandeli-")));
    QVERIFY(!QDir(lockFolder).exists());
    QVERIFY(QDir::home().entryList({QStringLiteral("bandeli-*.lock")}, QDir::Files | QDir::Hidden).isEmpty());
#endif
}

void TestSingleConsole::otherNetworkIsNotInTheWay()
{
    const QString lockFolder = m_dir.filePath(QStringLiteral("locks"));
    Conexao centro;
    centro.setServer(store(QStringLiteral("centro")));
    Conexao norte;
    norte.setServer(store(QStringLiteral("norte")));
    SingleConsole a(centro);
    SingleConsole b(norte);
    QVERIFY(a.lockWorkstation(lockFolder));
    QVERIFY(b.lockWorkstation(lockFolder));
    QVERIFY(a.workstationLockPath(lockFolder) != b.workstationLockPath(lockFolder));
}

QTEST_GUILESS_MAIN(TestSingleConsole)
#include "tst_single_console.moc"
