/*
 * Tests the connection wrapper against a scripted engine. The engine's link breaks on demand, and
 * it records each statement that reached the server. The embedded store, run in temporary folders,
 * is used for the console claim. init resets the shared Script and the scripted dialogs, then
 * routes every Conexao made during a test through a FlakyEngine bound to that Script. Tests
 * therefore steer failures by setting counters before a call, and cleanup removes both hooks.
 * Tests that need the built-in engine clear the factory themselves, and those that depend on time
 * install a FixedClock and remove it through a scope guard. The last tests cover TConexao's error
 * report, TDM's folder setup and the registry alias lookup, which reads an InMemoryRegistry.
 */
#include "connection/Conexao.h"
#include "connection/ConsoleClaim.h"
#include "connection/Registry.h"
#include "connection/SqlEngine.h"
#include "connection/TConexao.h"
#include "connection/TDM.h"
#include "connection/TGetAliasSQL.h"
#include "util/Clock.h"
#include "util/UserDialogs.h"

#include <QSysInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

// An engine whose link breaks on demand; it records every statement that
// reached "the server".
class FlakyEngine : public SqlEngine {
public:
    // Every FlakyEngine holds this by reference, so counters a test sets apply to whichever engine
    // the connection is using at the time.
    struct Script {
        QStringList executed;
        // Each failing run takes one off. A value of 2 makes the retry after a reconnect fail as
        // well.
        int breakNextRuns = 0;     // runs that fail with a broken link
        // When true, the failing batch is still added to executed, standing for a write that may
        // have reached the server before the link broke.
        bool breakAfterRun = false; // the statement ran, then the link broke
        // Each refused open takes one off and throws a Connect error that names the user.
        int refuseOpens = 0;       // opens that fail
        int opens = 0;
        // Returned as a one-row Resultado value for any batch containing sp_getapplock. 0 stands
        // for granted, and -1 is used below for a lock held elsewhere.
        int appLockAnswer = 0;     // what the server answers sp_getapplock
    };
    explicit FlakyEngine(Script &script) : m_script(script) {}

    void open(const ConnectionSettings &settings) override
    {
        // Counted before the refusal check, so opens includes failed attempts too.
        ++m_script.opens;
        if (m_script.refuseOpens > 0) {
            --m_script.refuseOpens;
            throw DbError(QStringLiteral("Login failed for user '%1'.").arg(settings.username), DbError::Kind::Connect,
                          18456);
        }
        m_open = true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    ResultSet run(const QString &batch) override
    {
        if (m_script.breakNextRuns > 0) {
            --m_script.breakNextRuns;
            if (m_script.breakAfterRun)
                m_script.executed << batch;
            // The engine closes before it throws, so isOpen reports a dead link to the connection.
            m_open = false;
            throw DbError(QStringLiteral("Communication link failure"), DbError::Kind::ConnectionLost);
        }
        m_script.executed << batch;
        if (batch.contains(QLatin1String("sp_getapplock")))
            return ResultSet({QStringLiteral("Resultado")}, {{QVariant(m_script.appLockAnswer)}});
        // Answers one row whose n column holds the number of statements recorded so far. The first
        // successful statement of a test therefore reads "1".
        return ResultSet({QStringLiteral("n")}, {{QVariant(qlonglong(m_script.executed.size()))}}, 1);
    }
    // Transactions do nothing here; only open and run are scripted.
    void beginTransaction() override {}
    void commit() override {}
    void rollback() override {}

private:
    Script &m_script;
    bool m_open = false;
};

class TestConexao : public QObject {
    Q_OBJECT

    FlakyEngine::Script script;
    // Installed as the dialogs in init, so tests can compare the messages a user would have seen.
    ScriptedDialogs dialogs;

private slots:
    void init()
    {
        // Assigned fresh before each test, so counts and recorded statements never carry over from
        // the test before.
        script = {};
        dialogs = {};
        UserDialogs::install(&dialogs);
        // The factory captures this, so each engine it makes writes into this fixture's script.
        Conexao::setEngineFactory([this](const ConnectionSettings &) { return std::make_unique<FlakyEngine>(script); });
    }
    void cleanup()
    {
        // Cleared after each test so that no engine made later still points at this fixture's
        // script.
        Conexao::setEngineFactory(nullptr);
        UserDialogs::install(nullptr);
    }

    // Expects the query to fail on a connection that was never opened, with no open attempt made
    // for it.
    void closedConnectionRefusesStatements()
    {
        Conexao conexao;
        QVERIFY_THROWS_EXCEPTION(DbError, conexao.query(QStringLiteral("select 1")));
        QVERIFY(script.executed.isEmpty());
        QCOMPARE(script.opens, 0); // no implicit connect
    }

    // One broken run: the first try records nothing, the connection reconnects once and runs the
    // read again. executed ends with one entry, and n reads 1.
    void readIsRepeatedOnceAfterReconnect()
    {
        Conexao conexao;
        conexao.open();
        script.breakNextRuns = 1;
        const ResultSet rows = conexao.query(QStringLiteral("select 1"));
        QCOMPARE(rows.text(0, QStringLiteral("n")), QStringLiteral("1"));
        QCOMPARE(script.executed, QStringList{"select 1"});
        QCOMPARE(conexao.reconnects(), 1);
        QVERIFY(conexao.isConnected());
    }

    // With two breaks the repeat fails as well, and the error reaches the caller with nothing
    // recorded.
    void readBrokenTwiceReachesTheCaller()
    {
        Conexao conexao;
        conexao.open();
        script.breakNextRuns = 2;
        QVERIFY_THROWS_EXCEPTION(DbError, conexao.query(QStringLiteral("select 1")));
        QVERIFY(script.executed.isEmpty());
    }

    // breakAfterRun records the insert and then breaks the link. A write that may have taken
    // effect is not repeated, so executed keeps a single "insert x". The reconnect still lets
    // "insert y" through.
    void writeThatMayHaveTakenEffectIsNotRepeated()
    {
        Conexao conexao;
        conexao.open();
        script.breakNextRuns = 1;
        script.breakAfterRun = true;
        try {
            conexao.execute(QStringLiteral("insert x"));
            QFAIL("no error");
        } catch (const DbError &error) {
            QVERIFY(error.connectionLost());
        }
        QCOMPARE(script.executed, QStringList{"insert x"});
        // Reconnected, so the next statement works.
        conexao.execute(QStringLiteral("insert y"));
        QCOMPARE(script.executed, (QStringList{"insert x", "insert y"}));
    }

    // The link breaks and the reopen is refused, so the caller gets the login failure rather than
    // the link failure, and the connection stays closed.
    void failoverGivesUpWhenTheServerStaysAway()
    {
        Conexao conexao;
        conexao.open();
        script.breakNextRuns = 1;
        script.refuseOpens = 1;
        try {
            (void)conexao.query(QStringLiteral("select 1"));
            QFAIL("no error");
        } catch (const DbError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("Login failed")), qPrintable(error.message()));
        }
        QVERIFY(!conexao.isConnected());
    }

    // Trace: the break and the first refused reopen make the first call fail. The second call, at
    // the same instant, fails without an open attempt. After 5000 ms one open is tried and
    // refused. After another 5000 ms it succeeds. The deliberate close adds no open, so opens ends
    // two above its value after the first failure.
    void lostLinkIsTriedAgainByLaterStatements()
    {
        // A fixed clock makes the wait between reconnect tries depend only on advance.
        FixedClock clock(QDateTime(QDate(2026, 3, 14), QTime(10, 0)));
        Clock::install(&clock);
        const auto restore = qScopeGuard([] { Clock::install(nullptr); });
        Conexao conexao;
        conexao.open();
        script.breakNextRuns = 1;
        script.refuseOpens = 2;
        const auto lost = [&] {
            try {
                (void)conexao.query(QStringLiteral("select 1"));
            } catch (const DbError &error) {
                return error.connectionLost();
            }
            return false;
        };
        QVERIFY(lost()); // broke, and the server refused the reconnect
        const int opens = script.opens;
        QVERIFY(lost()); // too soon to try again: fails at once
        QCOMPARE(script.opens, opens);
        clock.advance(5000);
        QVERIFY(lost()); // tried, refused again
        QCOMPARE(script.opens, opens + 1);
        clock.advance(5000);
        QCOMPARE(conexao.query(QStringLiteral("select 1")).rowCount(), 1); // back, with no one's help
        QVERIFY(conexao.isConnected());
        // A connection closed on purpose stays closed.
        conexao.close();
        QVERIFY_THROWS_EXCEPTION(DbError, conexao.query(QStringLiteral("select 1")));
        QCOMPARE(script.opens, opens + 2);
    }

    // Inside a transaction the read is not repeated after the break, nothing is recorded, and the
    // transaction is over.
    void nothingIsRepeatedInsideATransaction()
    {
        Conexao conexao;
        conexao.open();
        conexao.startTransaction();
        script.breakNextRuns = 1;
        QVERIFY_THROWS_EXCEPTION(DbError, conexao.query(QStringLiteral("select 1")));
        QVERIFY(script.executed.isEmpty());
        QVERIFY(!conexao.inTransaction());
    }

    // A claim needs an open link. While held it is not requested again, so only one sp_getapplock
    // is recorded. After a reconnect the claim is requested again, bringing the count to 2.
    void consoleClaimIsAskedForAgainAfterEveryReconnect()
    {
        Conexao conexao;
        QVERIFY(!conexao.claimConsole()); // closed: nothing to ask
        conexao.open();
        QVERIFY(conexao.claimConsole());
        QVERIFY(conexao.claimConsole()); // held: not asked again
        QCOMPARE(script.executed.filter(QStringLiteral("sp_getapplock")).size(), 1);

        script.breakNextRuns = 1;
        (void)conexao.query(QStringLiteral("select 1"));
        QVERIFY(conexao.holdsConsole());
        QCOMPARE(script.executed.filter(QStringLiteral("sp_getapplock")).size(), 2);

        // Another console took it while the link was down: this one must not
        // go on as if it still held it.
        script.appLockAnswer = -1;
        script.breakNextRuns = 1;
        (void)conexao.query(QStringLiteral("select 1"));
        // With the lock answer at -1, the reconnect loses the claim, and a fresh claimConsole is
        // refused as well.
        QVERIFY(!conexao.holdsConsole());
        QVERIFY(!conexao.claimConsole());

        // A reconnect that fails leaves it not held either.
        script.appLockAnswer = 0;
        QVERIFY(conexao.claimConsole());
        script.breakNextRuns = 1;
        // This reopen is refused, so the query fails and the earlier claim is no longer held.
        script.refuseOpens = 1;
        QVERIFY_THROWS_EXCEPTION(DbError, conexao.query(QStringLiteral("select 1")));
        QVERIFY(!conexao.holdsConsole());
    }

    void embeddedClaimIsHeldByOneConnectionAtATime()
    {
        // Clearing the factory makes Conexao use its built-in engine on the temporary folder.
        Conexao::setEngineFactory(nullptr);
        QTemporaryDir dir;
        // An empty store file is created in the folder before any connection opens it.
        QFile main(dir.filePath(QStringLiteral("VX_Principal.db")));
        QVERIFY(main.open(QIODevice::WriteOnly));
        main.close();
        Conexao first;
        Conexao second;
        for (Conexao *conexao : {&first, &second}) {
            conexao->setServer(ConnectionSettings::embeddedPrefix + dir.path());
            conexao->open();
        }
        // The clock is installed only after opening, so only the claim's settling time depends on
        // it.
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        Clock::install(&clock);
        const auto restore = qScopeGuard([] { Clock::install(nullptr); });
        // The store's first claim is on a new lock file: it counts once it
        // has settled.
        QVERIFY(!first.claimConsole());
        clock.advance(ConsoleClaim::settleMs);
        QVERIFY(first.claimConsole());
        QString holder;
        // The second console is refused and told the holder's host name. Both consoles run on this
        // machine, so that is this machine's name.
        QVERIFY(!second.claimConsole(&holder));
        QCOMPARE(holder, QSysInfo::machineHostName());
        first.close();
        // Once first closes, second takes the claim at once with no settling wait.
        QVERIFY(second.claimConsole()); // the file names its last holder: no wait
        first.open();
        // When first reopens, it is refused, because second now holds the claim.
        QVERIFY(!first.claimConsole());
    }

    // Each branch has a claim of its own: consoles of two branches on one
    // store both hold theirs, two consoles of one branch still cannot.
    void embeddedClaimIsOnePerBranch()
    {
        Conexao::setEngineFactory(nullptr);
        QTemporaryDir dir;
        QFile main(dir.filePath(QStringLiteral("VX_Principal.db")));
        QVERIFY(main.open(QIODevice::WriteOnly));
        main.close();
        Conexao branch1;
        Conexao branch2;
        Conexao branch2Again;
        // Branch 2 appears twice, to check that consoles of the same branch still exclude each
        // other.
        const QList<std::pair<Conexao *, int>> consoles{{&branch1, 1}, {&branch2, 2}, {&branch2Again, 2}};
        for (const auto &[conexao, filial] : consoles) {
            conexao->setServer(ConnectionSettings::embeddedPrefix + dir.path());
            // The branch is set before open.
            conexao->settings().filial = filial;
            conexao->open();
        }
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        Clock::install(&clock);
        const auto restore = qScopeGuard([] { Clock::install(nullptr); });
        static_cast<void>(branch1.claimConsole()); // new lock files: not counted yet
        static_cast<void>(branch2.claimConsole());
        clock.advance(ConsoleClaim::settleMs);
        QVERIFY(branch1.claimConsole());
        QVERIFY(branch2.claimConsole());
        QVERIFY(!branch2Again.claimConsole());
        // Each branch's claim lives in a lock file of its own.
        QVERIFY(ConsoleClaim::folderLockPath(branch1.settings()) != ConsoleClaim::folderLockPath(branch2.settings()));
        branch2.close();
        // Closing branch2 lets branch2Again take branch 2's claim, while branch 1 keeps its own.
        QVERIFY(branch2Again.claimConsole());
        QVERIFY(branch1.claimConsole());
    }

    // On SQL Server branch 1 asks for the lock it always asked for; another
    // branch for one named after it.
    void serverClaimNamesTheBranch_data()
    {
        QTest::addColumn<int>("filial");
        QTest::addColumn<QString>("resource");
        QTest::newRow("branch 1") << 1 << QStringLiteral("@Resource = N'Bandeli_Console',");
        QTest::newRow("branch 7") << 7 << QStringLiteral("@Resource = N'Bandeli_Console_Filial_7',");
    }
    void serverClaimNamesTheBranch()
    {
        QFETCH(int, filial);
        QFETCH(QString, resource);
        ConnectionSettings settings;
        settings.server = QStringLiteral("loja,1433");
        settings.filial = filial;
        QStringList sent;
        ConsoleClaim claim;
        // The callback plays the server: the lock request is answered -1, and any other statement
        // is answered with the station CAIXA2. Exactly two statements go out: the lock request
        // naming the branch's resource, then the lookup of its holder.
        const ConsoleClaim::Result result = claim.take(settings, [&](const QString &sql) {
            sent << sql;
            return sql.contains(QLatin1String("sp_getapplock"))
                ? ResultSet({QStringLiteral("Resultado")}, {{QVariant(-1)}})
                : ResultSet({QStringLiteral("Estacao")}, {{QVariant(QStringLiteral("CAIXA2"))}});
        });
        QVERIFY(!result.granted);
        QCOMPARE(result.holder, QStringLiteral("CAIXA2"));
        QCOMPARE(sent.size(), 2);
        QVERIFY2(sent.at(0).contains(resource), qPrintable(sent.at(0)));
        // In LIKE, [[] matches a literal opening bracket, so the pattern finds the bracketed
        // resource name anywhere in the text.
        QVERIFY2(sent.at(1).contains(QStringLiteral("'%[[]%1]%'").arg(ConsoleClaim::resourceName(filial))),
                 qPrintable(sent.at(1)));
    }

    // A person "cleaning" the store folder removes the held lock file, or
    // removes it and leaves an empty one. At no ask may both consoles hold
    // the claim; the holder stops at its next ask, and one console holds it
    // again once the new file has settled.
    void embeddedClaimSurvivesItsLockFileRemoved_data()
    {
        QTest::addColumn<bool>("recreateEmpty");
        QTest::addColumn<bool>("firstHoldsAfter");
        // The second console asks first and takes the new file.
        QTest::newRow("removed") << false << false;
        QTest::newRow("removed and created again empty") << true << false;
    }
    void embeddedClaimSurvivesItsLockFileRemoved()
    {
        QFETCH(bool, recreateEmpty);
        QFETCH(bool, firstHoldsAfter);
        Conexao::setEngineFactory(nullptr);
        QTemporaryDir dir;
        QFile main(dir.filePath(QStringLiteral("VX_Principal.db")));
        QVERIFY(main.open(QIODevice::WriteOnly));
        main.close();
        FixedClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        Clock::install(&clock);
        const auto restore = qScopeGuard([] { Clock::install(nullptr); });
        Conexao first;
        Conexao second;
        for (Conexao *conexao : {&first, &second}) {
            conexao->setServer(ConnectionSettings::embeddedPrefix + dir.path());
            conexao->open();
        }
        (void)first.claimConsole(); // a fresh lock file: not counted until it settles
        clock.advance(ConsoleClaim::settleMs);
        QVERIFY(first.claimConsole());
        QVERIFY(!second.claimConsole());

        // The path of the lock file that first holds.
        const QString lockPath = ConsoleClaim::folderLockPath(first.settings());
#ifdef Q_OS_WIN
        // Windows removes no file that is held open without shared deletion,
        // which is how the lock is held: the claim cannot be lost this way.
        QVERIFY(!QFile::remove(lockPath));
        // On Windows the removal fails, so first keeps the claim, second stays refused, and the
        // test stops here.
        QVERIFY(first.claimConsole());
        QVERIFY(!second.claimConsole());
        return;
#endif
        QVERIFY(QFile::remove(lockPath));
        if (recreateEmpty) {
            QFile empty(lockPath);
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        // Asks in turn, a second apart, for twice the settling time.
        int secondHeldFrom = -1;
        // Runs twice settleMs in whole seconds of ticks, advancing the clock 1000 ms each time.
        // Second asks before first on every tick, so it is the one to take the new file.
        for (int tick = 0; tick < 2 * ConsoleClaim::settleMs / 1000; ++tick) {
            const bool secondHolds = second.claimConsole();
            const bool firstHolds = first.claimConsole();
            // The key rule: at no tick may both consoles hold the claim.
            QVERIFY2(!(firstHolds && secondHolds), qPrintable(QStringLiteral("both hold at tick %1").arg(tick)));
            if (secondHolds && secondHeldFrom < 0)
                secondHeldFrom = tick;
            clock.advance(1000);
        }
        // In both rows, first has let go by the end and second holds.
        QCOMPARE(first.holdsConsole(), firstHoldsAfter);
        QVERIFY(second.holdsConsole());
        // Second took the claim only after the new file had settled: its first tick, times 1000
        // ms, is at least settleMs.
        QVERIFY(secondHeldFrom * 1000 >= ConsoleClaim::settleMs);
    }

    // The constructor opens at once. The refused open leaves it closed, with a single message that
    // carries the server's reason and never the password.
    void tconexaoShowsTheReasonAndStaysClosed()
    {
        script.refuseOpens = 1;
        TConexao conexao(QStringLiteral("VX_Principal"), QStringLiteral("host,1433"), true, QStringLiteral("sa"),
                         QStringLiteral("secret-pw"));
        QVERIFY(!conexao.isConnected());
        QCOMPARE(dialogs.messages, QStringList{"Erro ao conectar-se: Login failed for user 'sa'."});
        QVERIFY(!dialogs.messages.join(QString()).contains(QStringLiteral("secret-pw")));
        QCOMPARE(conexao.settings().loginPrompt, false);
        QCOMPARE(conexao.settings().providerName, QStringLiteral("SQL Server"));
    }

    // The built-in engine on a missing folder fails with a message that is not empty and does not
    // contain the password.
    void embeddedFolderThatDoesNotExistFails()
    {
        Conexao::setEngineFactory(nullptr);
        Conexao conexao;
        conexao.setServer(QStringLiteral("embedded:/nonexistent/folder/for/bandeli"));
        conexao.setPassword(QStringLiteral("secret-pw"));
        try {
            conexao.open();
            QFAIL("no error");
        } catch (const DbError &error) {
            QVERIFY(!error.message().isEmpty());
            QVERIFY(!error.message().contains(QStringLiteral("secret-pw")));
        }
    }

    // Points TDM's executable folder at a temporary directory. It expects the Banco subfolder to
    // be created, the two order fields to start at -1, and the connection to stay closed.
    void dataModuleCreatesItsFolderOnce()
    {
        QTemporaryDir dir;
        TDM::setExecutableFolderForTesting(dir.path());
        TDM dm;
        dm.DataModuleCreate();
        QCOMPARE(dm.Pasta_Principal, QDir::toNativeSeparators(dir.path()) + QDir::separator());
        QVERIFY(QDir(dir.filePath(QStringLiteral("Banco"))).exists());
        QCOMPARE(dm.Ordem_Prod_Fabri, QStringLiteral("-1"));
        QCOMPARE(dm.Ordem_Prod_Pesq3, QStringLiteral("-1"));
        QVERIFY(dm.Extra1.isEmpty());
        QVERIFY(!dm.Conexao.isConnected());

        QFile kept(dir.filePath(QStringLiteral("Banco/kept.txt")));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        // A second TDM leaves the existing Banco folder and its file in place.
        TDM second;
        second.DataModuleCreate();
        QVERIFY(kept.exists());
        TDM::setExecutableFolderForTesting(QString());
    }

    // A stored value has the form library,server,port. The lookup drops the text up to the first
    // comma, returns a value with no comma whole, and gives empty text when the comma is last or
    // the alias is missing. An empty alias reads the key's default value.
    void aliasLookup_data()
    {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("expected");
        QTest::newRow("library, server and port") << "LOJA" << "srv01,1433";
        QTest::newRow("no comma") << "PLAIN" << "srv02";
        QTest::newRow("only comma is the last character") << "TRAIL" << "";
        QTest::newRow("not registered") << "NONE" << "";
        QTest::newRow("default value") << "" << "srv03,1500";
    }
    void aliasLookup()
    {
        QFETCH(QString, alias);
        QFETCH(QString, expected);
        InMemoryRegistry registry;
        registry.setString(TGetAliasSQL::ConnectToKey, QStringLiteral("LOJA"), QStringLiteral("DBMSSOCN,srv01,1433"));
        registry.setString(TGetAliasSQL::ConnectToKey, QStringLiteral("PLAIN"), QStringLiteral("srv02"));
        registry.setString(TGetAliasSQL::ConnectToKey, QStringLiteral("TRAIL"), QStringLiteral("DBMSSOCN,"));
        registry.setString(TGetAliasSQL::ConnectToKey, QString(), QStringLiteral("DBMSSOCN,srv03,1500"));
        Registry::install(&registry);
        QCOMPARE(TGetAliasSQL::GetConnectionString(alias), expected);
        // The key must be closed again once the lookup returns.
        QVERIFY(!registry.keyOpen);
        Registry::install(nullptr);
    }

    // A missing key gives empty text. A value that is not a string throws AppError, and the key is
    // still closed afterwards.
    void aliasKeyMissingOrValueNotAString()
    {
        InMemoryRegistry registry;
        Registry::install(&registry);
        QCOMPARE(TGetAliasSQL::GetConnectionString(QStringLiteral("LOJA")), QString());
        registry.setNonString(TGetAliasSQL::ConnectToKey, QStringLiteral("BIN"));
        QVERIFY_THROWS_EXCEPTION(AppError, TGetAliasSQL::GetConnectionString(QStringLiteral("BIN")));
        QVERIFY(!registry.keyOpen); // closed also after the error
        Registry::install(nullptr);
    }

    void registryViewFollowsWow64()
    {
        // The view GetRegistryView returns follows the forced Wow64 flag, and the lookup opens the
        // key with that same view.
        TGetAliasSQL::setWow64ForTesting(0);
        QCOMPARE(TGetAliasSQL::GetRegistryView(), 0x20019u);
        TGetAliasSQL::setWow64ForTesting(1);
        QCOMPARE(TGetAliasSQL::GetRegistryView(), 0x20119u);
        InMemoryRegistry registry;
        registry.setString(TGetAliasSQL::ConnectToKey, QStringLiteral("X"), QStringLiteral("y"));
        Registry::install(&registry);
        TGetAliasSQL::GetConnectionString(QStringLiteral("X"));
        QCOMPARE(registry.lastAccess, 0x20119u);
        Registry::install(nullptr);
        // -1 goes back to real detection, which the final check expects to report false here.
        TGetAliasSQL::setWow64ForTesting(-1);
        QVERIFY(!TGetAliasSQL::IsWow64()); // never on this platform
    }
};

// Runs the suite without a GUI application. The moc include is needed because the Q_OBJECT class
// is defined in this file.
QTEST_GUILESS_MAIN(TestConexao)
#include "tst_conexao.moc"
