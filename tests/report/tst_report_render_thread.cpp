// A long document is laid out and written off the window's thread: the
// event loop keeps answering while a sale of 20,000 lines prints, and a
// queue's timer that ticks meanwhile waits for the print and then runs
// once.

#include "StoreFixture.h"

#include "report/PrintRoutine.h"
#include "report/Report.h"
#include "report/ReportDevices.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

namespace {
constexpr int saleLines = 20000;
// How long the window may go without its event loop running.
constexpr qint64 answerWithinMs = 100;
}

class TestReportRenderThread : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setLogEnabled(false); }

    void windowAnswersWhileALongDocumentPrints()
    {
        ScriptedDialogs dialogs;
        UserDialogs::install(&dialogs);
        const auto restore = qScopeGuard([] { UserDialogs::install(nullptr); });
        StoreFixture fx;
        fx.addSale(4711, 90817, {});
        fx.conexao.startTransaction();
        QList<SaleLine> lines;
        for (int n = 1; n <= saleLines; ++n)
            lines.append({QStringLiteral("Item %1").arg(n), 1, 1.25});
        fx.addLines(4711, lines);
        fx.conexao.commit();

        Report report;
        ReportDevices devices;
        PrintRoutine routine(fx.conexao, report, devices);
        PrintRequest request;
        request.itemId = QString::number(fx.items.value(QStringLiteral("1_1")));
        request.ordemRegistro = QStringLiteral("4711");
        request.printer = ReportDevices::pdfPrefix + fx.path(QStringLiteral("pdf"));

        // The window's stand-in: a timer that notes the longest time
        // between two of its ticks.
        QElapsedTimer clock;
        qint64 last = -1;
        qint64 longest = 0;
        int ticks = 0;
        QTimer probe;
        probe.setInterval(10);
        connect(&probe, &QTimer::timeout, this, [&] {
            const qint64 now = clock.elapsed();
            if (last >= 0)
                longest = qMax(longest, now - last);
            last = now;
            ++ticks;
        });
        // A queue's timer: its ticks wait for the print.
        bool printing = false;
        int queueRuns = 0;
        int queueRunsWhilePrinting = 0;
        QTimer queueTimer;
        connectTimer(queueTimer, 10, this, [&] {
            ++queueRuns;
            if (printing)
                ++queueRunsWhilePrinting;
        });

        queueTimer.start();
        clock.start();
        probe.start();
        printing = true;
        const PrintOutcome outcome = routine.imprimir(request);
        printing = false;
        const qint64 took = clock.elapsed();
        probe.stop();
        queueTimer.setInterval(3600 * 1000); // no more ticks of its own

        QVERIFY2(outcome.status == PrintOutcome::Printed, qPrintable(outcome.reason));
        QVERIFY(QFileInfo(devices.lastPdfPath()).size() > 0);
        // The loop ran all along: as often as the print's length allows.
        QVERIFY2(ticks >= took / 100, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
        QVERIFY2(longest < answerWithinMs,
                 qPrintable(QStringLiteral("the event loop stood still for %1 ms of %2 ms").arg(longest).arg(took)));
        QCOMPARE(queueRunsWhilePrinting, 0);
        QCOMPARE(queueRuns, 0);
        QTRY_COMPARE(queueRuns, 1);
        QTest::qWait(50);
        QCOMPARE(queueRuns, 1);
    }
};

QTEST_MAIN(TestReportRenderThread)
#include "tst_report_render_thread.moc"
