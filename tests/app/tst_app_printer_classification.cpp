// One reading of a printer's trouble for the print path and the tab's
// printer line: the scheduler's attributes of a destination, as
// Spooler::classify reads them, must stop a print with the failure text of
// the same cause the tab's line names, and let a print through exactly
// when the line says "pronta".
#include "app/PrinterState.h"
#include "report/RenderedDocument.h"
#include "report/devices/PrinterDevices.h"
#include "util/Spooler.h"

#include <QTest>

namespace {
// A spooler that says the same of every destination and takes every job.
class OneStateSpooler : public Spooler {
public:
    // printer() returns this for any destination name.
    Printer state;
    // Counts submit calls. The count is also returned as the job id, so the first job is 1.
    int submitted = 0;
    Printer printer(const QString &) override { return state; }
    int submit(const Document &, QString *) override { return ++submitted; }
    // Both job lookups return a default Job.
    Job job(const QString &, int) override { return {}; }
    Job findJob(const QString &, const QString &, const QDateTime &) override { return {}; }
};
}

// These enum types need metatype registration so QTest::addColumn and QFETCH can carry them in
// data rows.
Q_DECLARE_METATYPE(Spooler::Trouble)
Q_DECLARE_METATYPE(PrinterState::Kind)

class TestAppPrinterClassification : public QObject {
    Q_OBJECT
private slots:
    // printer-is-accepting-jobs, printer-state (3 idle, 4 processing,
    // 5 stopped), printer-state-reasons and printer-state-message.
    void printPathAndTabLineAgree_data()
    {
        // The first four columns are classify's raw inputs. The last three are what the print
        // path, the tab's kind and the tab's text must show for them.
        QTest::addColumn<bool>("accepting");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("reasons");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Spooler::Trouble>("trouble");
        QTest::addColumn<PrinterState::Kind>("kind");
        QTest::addColumn<QString>("line");

        // State 3 with no reason is the one row counted as not troubled, so it is the only row
        // where the print is submitted.
        QTest::newRow("idle") << true << 3 << QStringLiteral("none") << QString() << Spooler::Trouble::None
                              << PrinterState::Ready << QStringLiteral("Impressora Balcao: pronta");
        QTest::newRow("paused in the panel")
            << true << 5 << QStringLiteral("paused") << QString() << Spooler::Trouble::Paused << PrinterState::Paused
            << QStringLiteral("Impressora Balcao: pausada");
        // A stop with no "paused" reason is Stopped for the spooler, yet the tab shows it as
        // Paused and adds the scheduler's message in parentheses.
        QTest::newRow("stopped by a failed job, with the filter's words")
            << true << 5 << QStringLiteral("none") << QStringLiteral("Filter failed") << Spooler::Trouble::Stopped
            << PrinterState::Paused << QStringLiteral("Impressora Balcao: pausada (Filter failed)");
        // The state is 3 (idle) but the offline reason wins, giving Offline and "sem resposta".
        QTest::newRow("offline")
            << true << 3 << QStringLiteral("offline-report") << QString() << Spooler::Trouble::Offline
            << PrinterState::NotResponding << QStringLiteral("Impressora Balcao: sem resposta");
        QTest::newRow("rejecting jobs")
            << false << 3 << QStringLiteral("none") << QString() << Spooler::Trouble::Refusing << PrinterState::Rejecting
            << QStringLiteral("Impressora Balcao: recusando trabalhos");
        // Not accepting jobs takes priority over the paused state: trouble Refusing, kind
        // Rejecting.
        QTest::newRow("rejecting and paused: refusing comes first")
            << false << 5 << QStringLiteral("paused") << QString() << Spooler::Trouble::Refusing
            << PrinterState::Rejecting << QStringLiteral("Impressora Balcao: recusando trabalhos");
    }
    void printPathAndTabLineAgree()
    {
        QFETCH(bool, accepting);
        QFETCH(int, state);
        QFETCH(QString, reasons);
        QFETCH(QString, message);
        QFETCH(Spooler::Trouble, trouble);
        QFETCH(PrinterState::Kind, kind);
        QFETCH(QString, line);

        // classify works only from the four values, so the rows need no real print system.
        const Spooler::Printer printer = Spooler::classify(accepting, state, reasons, message);
        QCOMPARE(printer.trouble, trouble);

        // The tab's line.
        const PrinterState tab = PrinterState::fromSpooler(printer);
        // fromSpooler maps the spooler's trouble to the tab's kind: None goes to Ready, Stopped to
        // Paused, Offline to NotResponding, and Refusing to Rejecting.
        QCOMPARE(tab.kind, kind);
        QCOMPARE(PrinterState::line(QStringLiteral("Balcao"), tab), line);

        // The print path, through the same spooler answer.
        OneStateSpooler spooler;
        spooler.state = printer;
        // install replaces the spooler for the whole process. The guard puts back nullptr on every
        // exit, including an early return from a failed QCOMPARE, so later tests don't see this
        // fake.
        Spooler::install(&spooler);
        const auto restore = qScopeGuard([] { Spooler::install(nullptr); });
        RenderedDocument doc;
        // A one-page 80×120 mm document is what is handed to the print path.
        doc.pageSizeMm = QSizeF(80, 120);
        doc.pages.append(RenderedPage{});
        const PrintOutcome outcome = PrinterDevices().print(doc, QStringLiteral("Balcao"), QStringLiteral("Guia 1"));
        // Links the two readings: a print counts as Printed exactly when the tab's line is not
        // troubled.
        QCOMPARE(outcome.status == PrintOutcome::Printed, !tab.troubled());
        // A troubled printer leads to zero submit calls, and a ready one to exactly one.
        QCOMPARE(spooler.submitted, tab.troubled() ? 0 : 1);
        if (tab.troubled())
            QVERIFY2(outcome.reason.startsWith(Spooler::troubleText(trouble, QStringLiteral("Balcao"), QString())),
                     qPrintable(outcome.reason));
    }

    // The print system itself not answering is a trouble like the others.
    void printSystemNotAnswering()
    {
        // notAnswering builds a Printer from the print system's own error text rather than from a
        // destination's attributes.
        const Spooler::Printer printer = Spooler::notAnswering(QStringLiteral("Connection timed out"));
        const PrinterState tab = PrinterState::fromSpooler(printer);
        // NotAnswering, for the print system, is a different kind from NotResponding, which row
        // "offline" gets for one printer.
        QCOMPARE(tab.kind, PrinterState::NotAnswering);
        QVERIFY(tab.troubled());
        QCOMPARE(PrinterState::line(QStringLiteral("Balcao"), tab),
                 QStringLiteral("Impressora Balcao: o sistema de impressão não responde; reinicie o serviço de "
                                "impressão ou o computador"));
        OneStateSpooler spooler;
        spooler.state = printer;
        Spooler::install(&spooler);
        const auto restore = qScopeGuard([] { Spooler::install(nullptr); });
        // An empty document is passed here. The checks below require PrinterUnavailable with
        // nothing submitted.
        const PrintOutcome outcome = PrinterDevices().print(RenderedDocument{}, QStringLiteral("Balcao"), QStringLiteral("Guia 1"));
        QCOMPARE(outcome.status, PrintOutcome::PrinterUnavailable);
        // printerStopped is set for this outcome as well.
        QVERIFY(outcome.printerStopped);
        // The reason ends with "Mensagem do sistema: " followed by the system's text exactly as
        // given to notAnswering.
        QCOMPARE(outcome.reason,
                 QStringLiteral("O sistema de impressão deste computador não está respondendo (impressora \"Balcao\"). "
                                "Reinicie o serviço de impressão ou o computador; o documento será impresso assim que "
                                "ele responder. Mensagem do sistema: Connection timed out"));
        QCOMPARE(spooler.submitted, 0);
    }
};

QTEST_MAIN(TestAppPrinterClassification)
#include "tst_app_printer_classification.moc"
