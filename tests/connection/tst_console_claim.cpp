// The embedded store's console claim between two processes, with real
// time: a person removes the store folder's lock file while one console
// holds the claim, and another console keeps asking.

#include "connection/Conexao.h"
#include "connection/ConsoleClaim.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {
// Set in the environment of the child process: the store folder whose claim
// it holds.
const char holderVariable[] = "BANDELI_TEST_CLAIM_HOLDER";
// How often the holder asks, standing in for the queues' ticks.
constexpr int holderTickMs = 200;

// The child: asks for the claim at every tick and prints "held" or "free"
// whenever the answer changes; the test ends it (after two minutes it ends
// by itself).
int runHolder(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Conexao conexao;
    conexao.setServer(ConnectionSettings::embeddedPrefix + qEnvironmentVariable(holderVariable));
    conexao.open();
    int last = -1;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const int held = conexao.claimConsole() ? 1 : 0;
        if (held != last) {
            std::printf("%s\n", held ? "held" : "free");
            std::fflush(stdout);
            last = held;
        }
    });
    tick.start(holderTickMs);
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return app.exec();
}
}

class TestConsoleClaim : public QObject {
    Q_OBJECT

private slots:
    void removedLockFileNeverLetsTwoConsolesRun_data()
    {
        QTest::addColumn<bool>("recreateEmpty");
        QTest::addColumn<bool>("holderKeepsIt");
        // Removed: the other console makes the new file; the holder finds
        // it held and stops.
        QTest::newRow("removed") << false << false;
        // Removed and left empty: whoever asks first locks the new file; the
        // holder, asking every tick, gets there first.
        QTest::newRow("removed and created again empty") << true << true;
    }
    void removedLockFileNeverLetsTwoConsolesRun()
    {
        QFETCH(bool, recreateEmpty);
        QFETCH(bool, holderKeepsIt);
        QTemporaryDir dir;
        QFile main(dir.filePath(QStringLiteral("VX_Principal.db")));
        QVERIFY(main.open(QIODevice::WriteOnly));
        main.close();
        const QString server = ConnectionSettings::embeddedPrefix + dir.path();
        Conexao second;
        second.setServer(server);
        // A store whose claim was held before: its file names a holder.
        const QString lockPath = ConsoleClaim::folderLockPath(second.settings());
        QFile earlier(lockPath);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n1\n");
        earlier.close();

        QProcess holder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(holderVariable), dir.path());
        holder.setProcessEnvironment(environment);
        holder.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(holder.waitForStarted(10000));
        QStringList reports;
        const auto readReports = [&] {
            while (holder.canReadLine())
                reports << QString::fromLatin1(holder.readLine()).trimmed();
        };
        QTRY_VERIFY_WITH_TIMEOUT((readReports(), reports.contains(QStringLiteral("held"))), 10000);

        second.open();
        QVERIFY(!second.claimConsole());

#ifdef Q_OS_WIN
        // Windows removes no file that another process holds open without
        // shared deletion, which is how the lock is held: the claim cannot
        // be lost this way.
        QVERIFY(!QFile::remove(lockPath));
        QVERIFY(!second.claimConsole());
        QTest::qWait(3 * holderTickMs);
        readReports();
        QCOMPARE(reports.last(), QStringLiteral("held"));
        holder.kill();
        holder.waitForFinished(5000);
        return;
#endif
        QVERIFY(QFile::remove(lockPath));
        if (recreateEmpty) {
            QFile empty(lockPath);
            QVERIFY(empty.open(QIODevice::WriteOnly));
            // Give the holder the first ask at the new file.
            QTest::qWait(3 * holderTickMs);
        }
        // The other console asks every 100 ms for longer than the settling
        // time. Whenever it holds the claim, the holder must have said it
        // stopped, and must not say "held" again.
        bool secondHeld = false;
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ConsoleClaim::settleMs + 3000) {
            const bool holds = second.claimConsole();
            QTest::qWait(100);
            readReports();
            if (holds) {
                secondHeld = true;
                QVERIFY2(reports.last() == QStringLiteral("free"), qPrintable(reports.join(QLatin1Char(' '))));
            }
        }
        readReports();
        QCOMPARE(secondHeld, !holderKeepsIt);
        QCOMPARE(reports.last(), holderKeepsIt ? QStringLiteral("held") : QStringLiteral("free"));
        QCOMPARE(second.holdsConsole(), !holderKeepsIt);

        holder.kill();
        holder.waitForFinished(5000);
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(holderVariable))
        return runHolder(argc, argv);
    QCoreApplication app(argc, argv);
    TestConsoleClaim test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_console_claim.moc"
