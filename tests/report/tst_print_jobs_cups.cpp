// Print jobs followed to their end through the real CUPS scheduler, each
// case on cups-pdf queues of its own ("Bandeli_T22_*", made and removed
// here), so the shared "Bandeli_PDF" is never paused or cancelled. Queue 1
// prints a stored sale receipt through the program's print routine; what
// the spooler did is read back with libcups. Skipped without lpadmin or a
// running scheduler.

#include "StoreFixture.h"

#include "queue/Guia1.h"
#include "queue/PrintFailures.h"
#include "queue/ProgramState.h"
#include "report/PrintRoutine.h"
#include "report/Report.h"
#include "report/devices/PrinterDevices.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <cups/cups.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

namespace {
const QString cupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool schedulerRunning()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
    return lpstat.waitForFinished(5000) && lpstat.readAllStandardOutput().contains("is running");
}

// Every job of the queue with this title, in any state.
struct JobSeen {
    int id;
    ipp_jstate_t state;
};
QList<JobSeen> jobsTitled(const QString &queue, const QString &title)
{
    QList<JobSeen> found;
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i)
        if (jobs[i].title && title == QString::fromUtf8(jobs[i].title))
            found << JobSeen{jobs[i].id, jobs[i].state};
    cupsFreeJobs(count, jobs);
    return found;
}

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    for (QDeadlineTimer deadline(ms); !deadline.hasExpired(); QTest::qWait(100))
        if (condition())
            return true;
    return condition();
}
}

class TestPrintJobsCups : public QObject {
    Q_OBJECT

    // One store, one queue 1 printing the receipt of sale 4711 on `queue`.
    struct Console {
        explicit Console(StoreFixture &store, const QString &queue)
            : routine(store.conexao, report, devices), guia(store.conexao, state, routine)
        {
            state.Impressora_Guia1 = queue;
            guia.DtGuia1RegPendentes = QDate::currentDate();
            guia.DtGuia1RegImpressos1 = guia.DtGuia1RegImpressos2 = QDate::currentDate();
            guia.CBoxGuia1PrintAuto = true;
        }
        // A list tick, then the automatic print it switched on.
        void cycle()
        {
            guia.TimeGuia1Listar_RegTimer();
            if (guia.TimeAuto_Impressora1.isActive())
                guia.TimeAuto_Impressora1Timer();
        }
        ProgramState state;
        Report report;
        PrinterDevices devices;
        PrintRoutine routine;
        Guia1 guia;
    };

    std::unique_ptr<StoreFixture> m_store;
    ScriptedDialogs m_dialogs;
    QStringList m_queues;
    QString m_entry;

    QString addQueue(const QString &name, const QString &device)
    {
        // Named for this run too: the scheduler keeps the history of a
        // queue's jobs by its name, also after the queue is removed.
        const QString queue = QStringLiteral("Bandeli_T22_%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
        if (!run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                             device, QStringLiteral("-P"), cupsPdfPpd}))
            return {};
        m_queues << queue;
        return queue;
    }
    // The job title queue 1 gives the entry's print.
    QString title() const { return QStringLiteral("Guia 1 registro %1 (1_1 4711)").arg(m_entry); }
    bool entryMarked()
    {
        return m_store->conexao
            .query(QStringLiteral("Select Impresso From VX_Principal..VX_Bandeli_Registros Where Ordem = ") + m_entry)
            .value(0, QStringLiteral("Impresso"))
            .isValid();
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty() || !schedulerRunning())
            QSKIP("no running CUPS scheduler (tools/start-printing.sh starts one)");
        if (!QFile::exists(cupsPdfPpd))
            QSKIP("cups-pdf is not installed");
        setLogEnabled(qEnvironmentVariableIsSet("BANDELI_TEST_LOG"));
    }

    void init()
    {
        UserDialogs::install(&m_dialogs);
        m_store = std::make_unique<StoreFixture>();
        m_store->addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 2, 18.90}});
        DemoStore::addTemplate(m_store->conexao, QStringLiteral("1_1"), m_store->items.value(QStringLiteral("1_1")));
        DemoStore::insertRow(m_store->conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                             {{QStringLiteral("Guia"), 1}, {QStringLiteral("Ordem_Filial"), 1},
                              {QStringLiteral("Template_Tipo"), QStringLiteral("1_1")},
                              {QStringLiteral("Ordem_Usuario"), 1}, {QStringLiteral("Ordem_Registro"), 4711},
                              {QStringLiteral("Quantidade"), 1}, {QStringLiteral("Versao"), QStringLiteral("1.1.0.0")},
                              {QStringLiteral("Gerada"), QDateTime::currentDateTime()},
                              {QStringLiteral("Prioridade"), 0}});
        m_entry = m_store->conexao.query(QStringLiteral("Select Max(Ordem) Ordem From VX_Principal..VX_Bandeli_Registros"))
                      .text(0, QStringLiteral("Ordem"));
    }

    void cleanup()
    {
        for (const QString &queue : std::as_const(m_queues))
            run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}); // cancels what is left
        m_queues.clear();
        m_store.reset();
        UserDialogs::install(nullptr);
    }

    void pausedQueueKeepsEntryPendingThenPrintsOnceAtCompletion()
    {
        const QString queue = addQueue(QStringLiteral("Pausa"), QStringLiteral("cups-pdf:/"));
        QVERIFY(!queue.isEmpty());
        QVERIFY(run(QStringLiteral("cupsdisable"), {queue}));
        Console console(*m_store, queue);

        console.cycle();
        QVERIFY(!entryMarked());
        QVERIFY(jobsTitled(queue, title()).isEmpty()); // a paused printer gets no job
        QVERIFY2(console.guia.statusLine().startsWith(QStringLiteral("Impressora %1 parada: ").arg(queue)),
                 qPrintable(console.guia.statusLine()));
        QVERIFY(console.guia.statusLine().endsWith(QStringLiteral("(1 documento aguardando)")));
        // The entry's failure says what to do, then the system's words.
        const QString reason = console.guia.failures().find(m_entry)->outcome.reason;
        QVERIFY2(reason.startsWith(QStringLiteral("A impressora \"%1\" está pausada. Retome-a").arg(queue)), qPrintable(reason));
        QVERIFY2(reason.contains(QStringLiteral(" Mensagem do sistema: ")), qPrintable(reason));

        QVERIFY(run(QStringLiteral("cupsenable"), {queue}));
        console.cycle();
        QCOMPARE(jobsTitled(queue, title()).size(), 1);
        QVERIFY(waitFor([&] { return entryMarked(); }));
        const QList<JobSeen> jobs = jobsTitled(queue, title());
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().state, IPP_JSTATE_COMPLETED);
        QVERIFY(console.guia.statusLine().isEmpty());
        // Marked: the next cycles send nothing more.
        console.cycle();
        QCOMPARE(jobsTitled(queue, title()).size(), 1);
    }

    // A person's cancel is a decision: a job cancelled while its queue is
    // paused is not sent again when the queue resumes; the entry shows the
    // cancel, and a double-click prints it once.
    void cancelledOnPausedQueueIsNotSentAgain()
    {
        const QString queue = addQueue(QStringLiteral("Cancela"), QStringLiteral("cups-pdf:/"));
        QVERIFY(!queue.isEmpty());
        // Jobs wait, held, until released: time to pause the queue and
        // cancel one.
        QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-o"),
                                                QStringLiteral("job-hold-until-default=indefinite")}));
        Console console(*m_store, queue);

        console.cycle();
        QList<JobSeen> jobs = jobsTitled(queue, title());
        QCOMPARE(jobs.size(), 1);
        QVERIFY(console.guia.jobs().inFlight(m_entry));
        QVERIFY(run(QStringLiteral("cupsdisable"), {queue}));
        QVERIFY(run(QStringLiteral("cancel"), {QString::number(jobs.first().id)}));
        QVERIFY(waitFor([&] { return !console.guia.jobs().inFlight(m_entry); }));
        QVERIFY(!entryMarked());
        QCOMPARE(m_dialogs.notices.filter(QStringLiteral("cancelado na impressora")).size(), 1);

        QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-o"),
                                                QStringLiteral("job-hold-until-default=no-hold")}));
        QVERIFY(run(QStringLiteral("cupsenable"), {queue}));
        for (int cycle = 0; cycle < 3; ++cycle)
            console.cycle();
        QCOMPARE(jobsTitled(queue, title()).size(), 1);
        QVERIFY(!entryMarked());
        const QString shown = console.guia.pendentes().text(0, PrintFailures::columnName);
        QVERIFY2(shown.startsWith(QStringLiteral("cancelado na impressora em ")), qPrintable(shown));
        QCOMPARE(m_dialogs.notices.filter(QStringLiteral("cancelado na impressora")).size(), 1);

        console.guia.DBGridGuia1PendentesDblClick(0);
        QVERIFY(waitFor([&] { return entryMarked(); }));
        console.cycle();
        jobs = jobsTitled(queue, title());
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(0).state == IPP_JSTATE_CANCELED || jobs.at(1).state == IPP_JSTATE_CANCELED, true);
        QCOMPARE(jobs.at(0).state == IPP_JSTATE_COMPLETED || jobs.at(1).state == IPP_JSTATE_COMPLETED, true);
    }

    // A job the printer aborts is a fault: the entry is printed again once
    // the printer works.
    void abortedJobIsPrintedAgain()
    {
        // A device that refuses the connection, given up on after a second;
        // the queue then aborts the job instead of stopping.
        const QString queue = addQueue(QStringLiteral("Aborta"), QStringLiteral("socket://127.0.0.1:9/?contimeout=1"));
        QVERIFY(!queue.isEmpty());
        QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-o"),
                                                QStringLiteral("printer-error-policy=abort-job")}));
        Console console(*m_store, queue);

        console.cycle();
        QCOMPARE(jobsTitled(queue, title()).size(), 1);
        QVERIFY(waitFor([&] { return !console.guia.jobs().inFlight(m_entry); }, 60000));
        QCOMPARE(jobsTitled(queue, title()).first().state, IPP_JSTATE_ABORTED);
        QVERIFY(!entryMarked());
        QCOMPARE(m_dialogs.notices.filter(QStringLiteral("abortado pela impressora")).size(), 1);

        QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-v"), QStringLiteral("cups-pdf:/")}));
        QVERIFY(run(QStringLiteral("cupsenable"), {queue})); // should the failure have stopped it all the same
        console.cycle();
        QVERIFY(waitFor([&] { return entryMarked(); }));
        QCOMPARE(jobsTitled(queue, title()).size(), 2);
    }

    void deviceThatNeverAnswersLeavesEntryPendingWithReason()
    {
        const QString queue = addQueue(QStringLiteral("Mudo"), QStringLiteral("socket://127.0.0.1:9"));
        QVERIFY(!queue.isEmpty());
        Console console(*m_store, queue);
        console.guia.jobs().stalledAfterSeconds = 2; // the named setting, made short

        console.cycle();
        QCOMPARE(jobsTitled(queue, title()).size(), 1);
        QVERIFY(console.guia.statusLine().isEmpty()); // not yet: the job just started
        QVERIFY(waitFor([&] { return !console.guia.statusLine().isEmpty(); }, 20000));
        QVERIFY2(console.guia.statusLine().startsWith(QStringLiteral("Impressora %1 parada: ").arg(queue)),
                 qPrintable(console.guia.statusLine()));
        QVERIFY(!entryMarked());
        console.cycle();
        QCOMPARE(jobsTitled(queue, title()).size(), 1); // waits; no second job
    }

    void restartWithJobInFlightSendsNoSecondJob()
    {
        const QString queue = addQueue(QStringLiteral("Reinicio"), QStringLiteral("cups-pdf:/"));
        QVERIFY(!queue.isEmpty());
        QVERIFY(run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), queue, QStringLiteral("-o"),
                                                QStringLiteral("job-hold-until-default=indefinite")}));
        int id = 0;
        {
            Console before(*m_store, queue);
            before.cycle();
            const QList<JobSeen> jobs = jobsTitled(queue, title());
            QCOMPARE(jobs.size(), 1);
            id = jobs.first().id;
        }
        // As if killed between the spooler's answer and the row's update:
        // only the title tells the job.
        m_store->conexao.execute(QStringLiteral("Update VX_Principal..VX_Bandeli_Trabalhos Set Trabalho = Null"));

        Console after(*m_store, queue);
        after.cycle();
        after.cycle();
        QCOMPARE(jobsTitled(queue, title()).size(), 1);
        QVERIFY(after.guia.jobs().inFlight(m_entry));
        QCOMPARE(m_store->conexao.query(QStringLiteral("Select Trabalho From VX_Principal..VX_Bandeli_Trabalhos"))
                     .text(0, QStringLiteral("Trabalho")),
                 QString::number(id));

        QVERIFY(run(QStringLiteral("lp"), {QStringLiteral("-i"), QString::number(id), QStringLiteral("-H"),
                                           QStringLiteral("resume")}));
        QVERIFY(waitFor([&] { return entryMarked(); }));
        QCOMPARE(jobsTitled(queue, title()).size(), 1);
    }
};

QTEST_MAIN(TestPrintJobsCups)
#include "tst_print_jobs_cups.moc"
