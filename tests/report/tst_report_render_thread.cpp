// A long document is laid out off the window's thread: the event loop
// keeps answering while a sale of 20,000 lines is printed by a queue or
// previewed from the explorer or the designer, and a queue's timer that
// ticks meanwhile waits for the render and then runs once.

#include "LoopProbe.h"
#include "StoreFixture.h"

#include "report/ExplorerRepository.h"
#include "report/PrintRoutine.h"
#include "report/Report.h"
#include "report/ReportDevices.h"
#include "report/TemplateStorage.h"
#include "report/designer/DesignerWindow.h"
#include "report/devices/TDMrb.h"
#include "report/explorer/ExplorerWindow.h"
#include "report/preview/PreviewWindow.h"
#include "util/EndRequest.h"
#include "util/HandlerGuard.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
constexpr int saleLines = 20000;
// How long the window may go without its event loop running.
constexpr qint64 answerWithinMs = 100;

enum class Path { QueuePrint, ExplorerPreview, DesignerPreview };
}
Q_DECLARE_METATYPE(Path)

class TestReportRenderThread : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setLogEnabled(false); }

    void windowAnswersWhileALongDocumentRenders_data()
    {
        QTest::addColumn<Path>("path");
        QTest::newRow("queue print to a PDF folder") << Path::QueuePrint;
        QTest::newRow("explorer preview") << Path::ExplorerPreview;
        QTest::newRow("designer preview") << Path::DesignerPreview;
    }

    void windowAnswersWhileALongDocumentRenders()
    {
        QFETCH(Path, path);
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
        const qint64 receipt = fx.items.value(QStringLiteral("1_1"));

        Report report;
        ReportDevices devices;
        PrintRoutine routine(fx.conexao, report, devices);
        TDMrb dmrb(fx.conexao);
        dmrb.Base_Relatorio(fx.conexao);
        ExplorerWindow explorer(dmrb);
        QString error;
        QVERIFY2(explorer.execute(&error), qPrintable(error));
        ReportTemplate definition;
        QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &definition, &error));
        for (ReportParameter &parameter : definition.parameters)
            if (parameter.name == QStringLiteral("Ordem_Registro"))
                parameter.value = QStringLiteral("4711");
        if (path != Path::QueuePrint) {
            // Previewed on A4: hundreds of pages, each drawn when shown. (On
            // its roll the sale is one page 80 m long, and a picture of that
            // is no preview.)
            definition.page = PageSetup();
            ExplorerRepository(fx.conexao).saveTemplate(receipt, definition);
        }
        auto *designer = new DesignerWindow(definition, &dmrb);
        const auto closeDesigner = qScopeGuard([designer] { delete designer; });

        // Each path renders the sale and says whether it came out whole.
        const std::function<void()> render = [&] {
            switch (path) {
            case Path::QueuePrint: {
                PrintRequest request;
                request.itemId = QString::number(receipt);
                request.ordemRegistro = QStringLiteral("4711");
                request.printer = ReportDevices::pdfPrefix + fx.path(QStringLiteral("pdf"));
                const PrintOutcome outcome = routine.imprimir(request);
                QVERIFY2(outcome.status == PrintOutcome::Printed, qPrintable(outcome.reason));
                QVERIFY(QFileInfo(devices.lastPdfPath()).size() > 0);
                break;
            }
            case Path::ExplorerPreview: {
                PreviewWindow *window = explorer.preview(
                    receipt, {{QStringLiteral("Ordem_Registro"), ReportParameter::Type::Text, QStringLiteral("4711")}});
                QVERIFY(window);
                QVERIFY2(window->pageCount() > 100, qPrintable(QString::number(window->pageCount())));
                delete window;
                break;
            }
            case Path::DesignerPreview:
                designer->refreshPreview();
                QVERIFY2(!designer->previewImage().isNull(), qPrintable(designer->previewError()));
                break;
            }
        };

        // The window's stand-in watches its own loop; a queue's timer
        // ticks on it too.
        LoopProbe probe(this);
        bool rendering = false;
        int queueRuns = 0;
        int queueRunsWhileRendering = 0;
        QTimer queueTimer;
        connectTimer(queueTimer, 10, this, [&] {
            ++queueRuns;
            if (rendering)
                ++queueRunsWhileRendering;
        });

        queueTimer.start();
        probe.start();
        rendering = true;
        render();
        rendering = false;
        probe.stop();
        queueTimer.setInterval(3600 * 1000); // no more ticks of its own
        if (QTest::currentTestFailed())
            return;

        // The loop ran all along: as often as the render's length allows.
        QVERIFY2(probe.ticks() >= probe.tookMs() / 100, qPrintable(probe.summary()));
        QVERIFY2(probe.longestMs() < answerWithinMs,
                 qPrintable(QStringLiteral("the event loop stood still: %1").arg(probe.summary())));
        qInfo("%s", qPrintable(probe.summary()));
        QCOMPARE(queueRunsWhileRendering, 0);
        QCOMPARE(queueRuns, 0);
        QTRY_COMPARE(queueRuns, 1);
        QTest::qWait(50);
        QCOMPARE(queueRuns, 1);
    }

    // The session ends (the application quits, as the program's end does)
    // while the explorer lays the 20,000-line sale out for its preview:
    // the layout is abandoned within a few seconds, and the window's thread
    // waits for it without spinning (an event loop would return at once).
    void sessionEndDuringAnExplorerLayoutAbandonsIt()
    {
        ScriptedDialogs dialogs;
        UserDialogs::install(&dialogs);
        const auto restore = qScopeGuard([] {
            UserDialogs::install(nullptr);
            EndRequest::reset();
        });
        StoreFixture fx;
        fx.addSale(4711, 90817, {});
        fx.conexao.startTransaction();
        QList<SaleLine> lines;
        for (int n = 1; n <= saleLines; ++n)
            lines.append({QStringLiteral("Item %1").arg(n), 1, 1.25});
        fx.addLines(4711, lines);
        fx.conexao.commit();
        const qint64 receipt = fx.items.value(QStringLiteral("1_1"));
        TDMrb dmrb(fx.conexao);
        dmrb.Base_Relatorio(fx.conexao);
        ExplorerWindow explorer(dmrb);
        QString error;
        QVERIFY2(explorer.execute(&error), qPrintable(error));

        QElapsedTimer clock;
        qint64 endAt = -1;
        qint64 returnedAt = -1;
        qint64 cpuAtEnd = 0;
        qint64 cpuAtReturn = 0;
        PreviewWindow *window = nullptr;
        QTimer::singleShot(0, this, [&] {
            clock.start();
            window = explorer.preview(receipt, {{QStringLiteral("Ordem_Registro"), ReportParameter::Type::Text,
                                                 QStringLiteral("4711")}});
            returnedAt = clock.elapsed();
            cpuAtReturn = threadCpuNs();
        });
        QTimer::singleShot(300, this, [&] {
            endAt = clock.elapsed();
            cpuAtEnd = threadCpuNs();
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();

        QVERIFY2(endAt >= 0, "the layout ended before the session did");
        QVERIFY(!window);
        QVERIFY(EndRequest::raised());
        const qint64 waitedMs = returnedAt - endAt;
        QVERIFY2(waitedMs < 3000, qPrintable(QStringLiteral("abandoned after %1 ms").arg(waitedMs)));
        // Waiting, not spinning: the thread used a small part of the wait.
        const qint64 cpuMs = (cpuAtReturn - cpuAtEnd) / 1000000;
        QVERIFY2(cpuMs <= waitedMs / 2 + 20,
                 qPrintable(QStringLiteral("%1 ms of CPU in %2 ms of waiting").arg(cpuMs).arg(waitedMs)));
    }

private:
    // Nanoseconds this thread has run on a core.
    static qint64 threadCpuNs()
    {
        QFile file(QStringLiteral("/proc/thread-self/schedstat"));
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return file.readAll().simplified().split(' ').value(0).toLongLong();
    }
};

QTEST_MAIN(TestReportRenderThread)
#include "tst_report_render_thread.moc"
