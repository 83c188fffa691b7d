// A real print through the system's spooler to a cups-pdf queue: the job
// the program hands over comes out as one one-page PDF. Needs a running
// cupsd with the queue "Bandeli_PDF" (see tools/start-printing.sh); the
// folder the queue writes to comes from BANDELI_CUPS_PDF_OUT or
// cups-pdf.conf. Skipped when either is missing.
//
// Built for Windows and run under Wine, the same print goes through the
// Windows spooler (Wine lists the CUPS queues as its printers) and Qt's
// Windows print support. Poppler's tools are Linux programs there: the
// suite names the PDF it found ("spooled PDF: <path>") and
// tools/windows/test.sh reads its pages and text.

#include "PdfText.h"
#include "StoreFixture.h"

#include "report/PrintRoutine.h"
#include "report/devices/PrinterDevices.h"
#include "report/Report.h"
#include "util/Log.h"
#include "util/Spooler.h"
#include "util/UserDialogs.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTest>

namespace {
const QString queueName = QStringLiteral("Bandeli_PDF");

QString cupsPdfFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("BANDELI_CUPS_PDF_OUT");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (!conf.open(QIODevice::ReadOnly))
        return {};
    const QRegularExpression out(QStringLiteral("^Out\\s+(\\S+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = out.match(QString::fromUtf8(conf.readAll()));
    return m.hasMatch() && !m.captured(1).contains(QLatin1Char('$')) ? m.captured(1) : QString();
}

QSet<QString> pdfsIn(const QString &folder)
{
    QSet<QString> files;
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files);
    for (const QFileInfo &info : entries)
        files.insert(info.absoluteFilePath());
    return files;
}
}

class TestReportCups : public QObject {
    Q_OBJECT
private slots:
    void receiptThroughSpoolerIsOnePagePdf()
    {
        if (QPrinterInfo::printerInfo(queueName).isNull())
            QSKIP("no CUPS queue \"Bandeli_PDF\" (tools/start-printing.sh creates it)");
        const QString folder = cupsPdfFolder();
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            QSKIP("the cups-pdf output folder is unknown (set BANDELI_CUPS_PDF_OUT)");
#if !defined(Q_OS_WIN)
        if (!PdfText::available())
            QSKIP("poppler-utils (pdftotext, pdfinfo) not installed");
#endif
        setLogEnabled(false);
        ScriptedDialogs dialogs;
        UserDialogs::install(&dialogs);

        StoreFixture store;
        store.addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 2, 18.90}});
        Report report;
        PrinterDevices devices;
        PrintRoutine routine(store.conexao, report, devices);
        const QSet<QString> before = pdfsIn(folder);
        PrintRequest request;
        request.itemId = QString::number(store.items.value(QStringLiteral("1_1")));
        request.ordemRegistro = QStringLiteral("4711");
        request.printer = queueName;
        // cups-pdf names the file after the job's title: this run's own.
        const QString token = QStringLiteral("4711-%1").arg(QCoreApplication::applicationPid());
        request.document = QStringLiteral("1_1-") + token;
        const PrintOutcome outcome = routine.imprimir(request);
        UserDialogs::install(nullptr);
        QCOMPARE(outcome.status, PrintOutcome::Printed);

        // The spooler works on its own time: wait for the file to be whole.
        QString pdf;
        int pages = -1;
        double pageWidthPt = 0;
        const auto ours = [&] {
            QStringList found;
            for (const QString &file : pdfsIn(folder) - before) {
                if (QFileInfo(file).fileName().contains(token))
                    found << file;
            }
            return found;
        };
#if defined(Q_OS_WIN)
        // Whole once its size stays put; then no second copy may follow.
        qint64 size = -1;
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired(); QTest::qWait(500)) {
            const QStringList found = ours();
            if (found.size() != 1)
                continue;
            const qint64 now = QFileInfo(found.first()).size();
            if (now > 0 && now == size) {
                pdf = found.first();
                break;
            }
            size = now;
        }
        QVERIFY2(!pdf.isEmpty(), "no PDF came out of the cups-pdf queue within a minute");
        QTest::qWait(3000);
        QCOMPARE(ours().size(), 1);
        qInfo("spooled PDF: %s", qPrintable(QDir::toNativeSeparators(pdf)));
        // The job the print became, followed to its end once its paper is
        // out: a job that printed is never taken for one a person deleted.
        // (A spooler that hands the job on within the print itself leaves
        // none to find; the print then counts as done, as the driver took it.)
        qInfo("spooler job after the print: %d", outcome.jobId);
        if (outcome.jobId > 0) {
            Spooler::Job job;
            for (QDeadlineTimer deadline(30000); !deadline.hasExpired() && !job.finished(); QTest::qWait(500))
                job = Spooler::current()->job(outcome.jobPrinter, outcome.jobId);
            QCOMPARE(Spooler::stateName(job.state), Spooler::stateName(Spooler::Job::State::Completed));
        }
        Q_UNUSED(pages);
        Q_UNUSED(pageWidthPt);
#else
        for (QDeadlineTimer deadline(60000); !deadline.hasExpired() && pages < 1; QTest::qWait(250)) {
            const QStringList found = ours();
            if (!found.isEmpty()) {
                pdf = found.first();
                pages = PdfText::pages(pdf);
                pageWidthPt = PdfText::pageWidthPt(pdf);
            }
        }
        QVERIFY2(!pdf.isEmpty(), "no PDF came out of the cups-pdf queue within a minute");
        QFile::remove(pdf);
        QCOMPARE(pages, 1);
        // cups-pdf redraws the text as Type 3 glyphs, so the text cannot be
        // read back; the page shows the roll paper reached the spooler.
        QVERIFY2(qAbs(pageWidthPt - 80 / 25.4 * 72) < 2, qPrintable(QString::number(pageWidthPt)));
#endif
    }
};

QTEST_MAIN(TestReportCups)
#include "tst_report_cups.moc"
