// The Windows spooler's printer and job states, read as reasons that keep a
// document pending. The bits are the spooler's own; the reasons are what
// the queue shows beside the pending entry.
#include "report/devices/WinJobTrail.h"
#include "report/devices/WinSpooler.h"

#include <QTest>

using namespace WinSpooler;

// Registering JobLook with Qt's metatype system lets QList<JobLook> serve as a QTest data column.
Q_DECLARE_METATYPE(WinSpooler::JobLook)

namespace {
// How a table row's job ends: still in the spooler, or gone with its
// printer printing or not printing at that moment.
enum End { There, GoneWhilePrinterPrints, GoneWhilePrinterBlocked };

// A JobLook is one poll of a job: its status bits, pages printed, total pages and a flag. The flag
// is false here and true only through onBlockedPrinter. Pages 0 of 0 mean the pages were not
// counted; the "pages not counted" row expects a vaguer reason than "1 de 3".
JobLook look(quint32 status, int pagesPrinted = 0, int totalPages = 0)
{
    return {status, pagesPrinted, totalPages, false};
}
JobLook onBlockedPrinter(quint32 status) { return {status, 0, 0, true}; }

// No bits set; the rows use it for a job sitting in the queue.
const quint32 waiting = 0;
}

// The slots are declared here and defined below; each _data slot feeds the slot of the same name.
class TestWinSpooler : public QObject {
    Q_OBJECT
private slots:
    void printerStates_data();
    void printerStates();
    void jobStates_data();
    void jobStates();
    void unknownPrinterIsLeftToThePrint();
    void printerAsTheSpoolerSeamSeesIt_data();
    void printerAsTheSpoolerSeamSeesIt();
    void whatBecameOfAJob_data();
    void whatBecameOfAJob();
};

// Each row gives printer status bits, attribute bits and the expected text; an empty text means
// nothing keeps a document pending. Several reasons are joined with "; " in the function's own
// order, not in the order the bits are or'ed: error|paperOut reads paper first.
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
    // The work-offline attribute is a reason of its own, even with no status bit set.
    QTest::newRow("used offline") << quint32(0) << Attribute::workOffline
                                  << "a impressora está configurada para usar offline";
    // Offline said once even when both the state and the setting say so.
    QTest::newRow("offline twice") << Status::offline << Attribute::workOffline << "a impressora está offline";
    QTest::newRow("not available") << Status::notAvailable << quint32(0) << "a impressora não está disponível";
    // The row expects only the not-available text, so serverUnknown adds nothing when combined
    // with it.
    QTest::newRow("server unknown and not available")
        << (Status::serverUnknown | Status::notAvailable) << quint32(0) << "a impressora não está disponível";
    QTest::newRow("error with paper out") << (Status::error | Status::paperOut) << quint32(0)
                                          << "a impressora está sem papel; a impressora está com erro";
    QTest::newRow("paused and offline") << (Status::paused | Status::offline) << quint32(0)
                                        << "a impressora está pausada; a impressora está offline";
}

// QTEST compares the result with the "problem" column of the current row.
void TestWinSpooler::printerStates()
{
    QFETCH(quint32, status);
    QFETCH(quint32, attributes);
    QTEST(printerProblem(status, attributes), "problem");
}

// These are job status bits read the same way. A job's offline bit is worded as the printer being
// offline, and blockedQueue speaks of the printer's queue.
void TestWinSpooler::jobStates_data()
{
    QTest::addColumn<quint32>("status");
    QTest::addColumn<QString>("problem");
    QTest::newRow("spooling") << quint32(0x8) << QString();
    QTest::newRow("printing") << quint32(0x10) << QString();
    QTest::newRow("paused") << JobStatus::paused << "o trabalho está pausado";
    QTest::newRow("offline") << JobStatus::offline << "a impressora está offline";
    // As for the printer, paper comes before error, but here the error is the job's.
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
    // acceptsJobs answers true and leaves the reason empty for an unknown name, so a pending check
    // never blocks on it.
    QVERIFY(acceptsJobs(QStringLiteral("Nenhuma impressora com este nome"), &reason));
    QVERIFY(reason.isEmpty());
    QVERIFY(handedJobProblem(QStringLiteral("Nenhuma impressora com este nome"), QStringLiteral("Pedido 1")).isEmpty());
}

// Each row maps status and attribute bits to the fields a Spooler::Printer exposes. Paused
// together with offline reports Paused, so resuming is asked for first. Out of paper stops the
// printer but still accepts jobs. Pending deletion refuses jobs without counting as stopped.
void TestWinSpooler::printerAsTheSpoolerSeamSeesIt_data()
{
    QTest::addColumn<quint32>("status");
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<bool>("accepting");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<int>("trouble");
    QTest::newRow("ready") << quint32(0) << quint32(0) << true << false << int(Spooler::Trouble::None);
    QTest::newRow("paused, also offline: resume it first")
        << (Status::paused | Status::offline) << quint32(0) << true << true << int(Spooler::Trouble::Paused);
    QTest::newRow("set to be used offline") << quint32(0) << Attribute::workOffline << true << true
                                            << int(Spooler::Trouble::Offline);
    QTest::newRow("out of paper") << (Status::error | Status::paperOut) << quint32(0) << true << true
                                  << int(Spooler::Trouble::Stopped);
    QTest::newRow("being removed") << Status::pendingDeletion << quint32(0) << false << false
                                   << int(Spooler::Trouble::Refusing);
}

void TestWinSpooler::printerAsTheSpoolerSeamSeesIt()
{
    QFETCH(quint32, status);
    QFETCH(quint32, attributes);
    // printerState works from the given bits alone, and every row expects the printer to be known.
    const Spooler::Printer printer = printerState(status, attributes);
    QVERIFY(printer.known);
    QTEST(printer.accepting, "accepting");
    QTEST(printer.stopped, "stopped");
    QTEST(int(printer.trouble), "trouble");
    // The tab's line and the failure texts say why, in the same words as
    // the check before a print.
    QCOMPARE(printer.reason, printerProblem(status, attributes));
}

// Each row feeds its looks to a JobTrail in order, optionally ends it as gone, and expects a state
// name and reason. State names come from Spooler::stateName, so the texts are not spelled twice.
void TestWinSpooler::whatBecameOfAJob_data()
{
    QTest::addColumn<QList<JobLook>>("looks");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("reason");
    const QString printed = Spooler::stateName(Spooler::Job::State::Completed);
    const QString canceled = Spooler::stateName(Spooler::Job::State::Canceled);
    // This is the reason given whenever a job is taken as deleted by someone before it printed.
    const QString deletedByAPerson = QStringLiteral("excluído da fila de impressão do Windows");

    // While it is there.
    QTest::newRow("waiting its turn") << QList{look(JobStatus::spooling), look(waiting)} << int(There)
                                      << Spooler::stateName(Spooler::Job::State::Pending) << QString();
    QTest::newRow("printing") << QList{look(waiting), look(JobStatus::printing, 1, 2)} << int(There)
                              << Spooler::stateName(Spooler::Job::State::Processing) << QString();
    // A held job is Stopped, and its reason is the same text jobProblem gives for those bits.
    QTest::newRow("held out of paper") << QList{look(JobStatus::printing), look(JobStatus::error | JobStatus::paperOut)}
                                       << int(There) << Spooler::stateName(Spooler::Job::State::Stopped)
                                       << "a impressora está sem papel; o trabalho está com erro";
    QTest::newRow("kept after printing") << QList{look(JobStatus::printed | JobStatus::retained)} << int(There)
                                         << printed << QString();

    // Printed, whatever deletion follows: the spooler clears printed jobs.
    QTest::newRow("printed, then cleared and gone")
        << QList{look(waiting), look(JobStatus::printing), look(JobStatus::printed | JobStatus::deleting)}
        << int(GoneWhilePrinterPrints) << printed << QString();
    // The job is still there, but having been seen complete it reads as printed despite the later
    // deleted bit.
    QTest::newRow("sent to the device, then deleted")
        << QList{look(JobStatus::complete), look(JobStatus::deleted)} << int(There) << printed << QString();
    // Pages 2 of 2 count as printed even while the job is being deleted.
    QTest::newRow("every page out, then being deleted")
        << QList{look(JobStatus::printing, 2, 2), look(JobStatus::printing | JobStatus::deleting, 2, 2)} << int(There)
        << printed << QString();

    // Deleted before it printed: a person's decision.
    QTest::newRow("deleted while waiting") << QList{look(waiting), look(JobStatus::deleting)} << int(There) << canceled
                                           << deletedByAPerson;
    // Unlike the doubt rows below, a deleting bit was seen, so the job is canceled even though the
    // printer prints; it never printed, so no partial-output note follows.
    QTest::newRow("deleted while held out of paper, then gone")
        << QList{look(JobStatus::error | JobStatus::paperOut), look(JobStatus::error | JobStatus::deleting)}
        << int(GoneWhilePrinterPrints) << canceled << deletedByAPerson;
    // With pages counted, the reason says how many came out (1 of 3). The next row, with 0 of 0,
    // can only warn that part may have come out.
    QTest::newRow("deleted half printed")
        << QList{look(JobStatus::printing, 1, 3), look(JobStatus::printing | JobStatus::deleting, 1, 3)} << int(There)
        << canceled << deletedByAPerson + "; 1 de 3 páginas já tinham saído";
    QTest::newRow("deleted while printing, pages not counted")
        << QList{look(JobStatus::printing), look(JobStatus::printing | JobStatus::deleting)} << int(There) << canceled
        << deletedByAPerson + "; parte do documento pode ter saído";

    // Gone without a last look at its end.
    QTest::newRow("gone from a paused printer still paused")
        << QList{look(waiting), onBlockedPrinter(waiting)} << int(GoneWhilePrinterBlocked) << canceled
        << deletedByAPerson;
    // The single look was paused and the printer was blocked when it vanished, so nothing could
    // have printed: canceled.
    QTest::newRow("paused job gone, its printer now offline")
        << QList{look(JobStatus::paused)} << int(GoneWhilePrinterBlocked) << canceled << deletedByAPerson;
    // A printing look was seen before the paper ran out, so the canceled reason adds the
    // partial-output warning.
    QTest::newRow("out of paper, gone, printer still out of paper")
        << QList{look(JobStatus::printing), look(JobStatus::error | JobStatus::paperOut)}
        << int(GoneWhilePrinterBlocked) << canceled << deletedByAPerson + "; parte do documento pode ter saído";
    // Doubt counts as printed: each of these may have printed between two
    // looks (the printer resumed, the job printed in under a second).
    QTest::newRow("gone while waiting on a printer that prints")
        << QList{look(JobStatus::spooling), look(waiting)} << int(GoneWhilePrinterPrints) << printed << QString();
    // The look was on a blocked printer, but the printer prints at the end, so the doubt resolves
    // as printed.
    QTest::newRow("gone from a paused printer since resumed")
        << QList{onBlockedPrinter(waiting)} << int(GoneWhilePrinterPrints) << printed << QString();
    // A paused job that vanishes while its printer prints is taken as printed too.
    QTest::newRow("paused job gone, printer prints") << QList{look(JobStatus::paused)} << int(GoneWhilePrinterPrints)
                                                     << printed << QString();
    // Against the out-of-paper row above, the last look here shows the job printing, so a blocked
    // end still reads as printed.
    QTest::newRow("gone while sending, printer went offline meanwhile")
        << QList{look(waiting), onBlockedPrinter(JobStatus::printing)} << int(GoneWhilePrinterBlocked) << printed
        << QString();
}

void TestWinSpooler::whatBecameOfAJob()
{
    QFETCH(QList<JobLook>, looks);
    QFETCH(int, end);
    JobTrail trail;
    // The looks are fed in the row's order; later looks build on the earlier ones.
    for (const JobLook &each : looks)
        trail.seen(each);
    // Only rows that end in a disappearance call gone, passing true when the printer was blocked
    // at that moment.
    if (end != There)
        trail.gone(end == GoneWhilePrinterBlocked);
    QTEST(Spooler::stateName(trail.state()), "state");
    QTEST(trail.reason(), "reason");
    // A decision, once made, is what every later look answers: the
    // follower may ask again when an answer came late.
    if (trail.finished()) {
        // The decided state is kept, then contradicting looks and a blocked disappearance follow;
        // all of them must leave it as it was.
        const Spooler::Job::State decided = trail.state();
        trail.seen(look(JobStatus::printed));
        trail.seen(look(JobStatus::deleting));
        trail.gone(true);
        QCOMPARE(trail.state(), decided);
    }
}

QTEST_GUILESS_MAIN(TestWinSpooler)
#include "tst_winspooler.moc"
