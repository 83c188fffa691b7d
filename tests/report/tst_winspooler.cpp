// The Windows spooler's printer and job states, read as reasons that keep a
// document pending. The bits are the spooler's own; the reasons are what
// the queue shows beside the pending entry.
#include "report/devices/WinSpooler.h"

#include <QTest>

using namespace WinSpooler;

class TestWinSpooler : public QObject {
    Q_OBJECT
private slots:
    void printerStates_data();
    void printerStates();
    void jobStates_data();
    void jobStates();
    void unknownPrinterIsLeftToThePrint();
};

void TestWinSpooler::printerStates_data()
{
    QTest::addColumn<quint32>("status");
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<QString>("problem");
    QTest::newRow("ready") << quint32(0) << quint32(0) << QString();
    // Busy, printing, warming up, toner low: the job waits its turn and prints.
    QTest::newRow("printing and toner low") << quint32(0x400 | 0x200 | 0x10000 | 0x20000) << quint32(0) << QString();
    QTest::newRow("paused") << Status::paused << quint32(0) << "a impressora está pausada";
    QTest::newRow("offline") << Status::offline << quint32(0) << "a impressora está offline";
    QTest::newRow("used offline") << quint32(0) << Attribute::workOffline
                                  << "a impressora está configurada para usar offline";
    // Offline said once even when both the state and the setting say so.
    QTest::newRow("offline twice") << Status::offline << Attribute::workOffline << "a impressora está offline";
    QTest::newRow("not available") << Status::notAvailable << quint32(0) << "a impressora não está disponível";
    QTest::newRow("server unknown and not available")
        << (Status::serverUnknown | Status::notAvailable) << quint32(0) << "a impressora não está disponível";
    QTest::newRow("error with paper out") << (Status::error | Status::paperOut) << quint32(0)
                                          << "a impressora está sem papel; a impressora está com erro";
    QTest::newRow("paused and offline") << (Status::paused | Status::offline) << quint32(0)
                                        << "a impressora está pausada; a impressora está offline";
}

void TestWinSpooler::printerStates()
{
    QFETCH(quint32, status);
    QFETCH(quint32, attributes);
    QTEST(printerProblem(status, attributes), "problem");
}

void TestWinSpooler::jobStates_data()
{
    QTest::addColumn<quint32>("status");
    QTest::addColumn<QString>("problem");
    QTest::newRow("spooling") << quint32(0x8) << QString();
    QTest::newRow("printing") << quint32(0x10) << QString();
    QTest::newRow("paused") << JobStatus::paused << "o trabalho está pausado";
    QTest::newRow("offline") << JobStatus::offline << "a impressora está offline";
    QTest::newRow("error, out of paper") << (JobStatus::error | JobStatus::paperOut)
                                         << "a impressora está sem papel; o trabalho está com erro";
    QTest::newRow("blocked queue") << JobStatus::blockedQueue << "a fila da impressora está bloqueada";
    // A job that printed is done, whatever error bit it kept.
    QTest::newRow("printed after an error") << (JobStatus::printed | JobStatus::error) << QString();
}

void TestWinSpooler::jobStates()
{
    QFETCH(quint32, status);
    QTEST(jobProblem(status), "problem");
}

void TestWinSpooler::unknownPrinterIsLeftToThePrint()
{
    // A name the spooler does not know cannot be judged here; the print
    // itself reports it.
    QString reason;
    QVERIFY(acceptsJobs(QStringLiteral("Nenhuma impressora com este nome"), &reason));
    QVERIFY(reason.isEmpty());
    QVERIFY(handedJobProblem(QStringLiteral("Nenhuma impressora com este nome"), QStringLiteral("Pedido 1")).isEmpty());
}

QTEST_GUILESS_MAIN(TestWinSpooler)
#include "tst_winspooler.moc"
