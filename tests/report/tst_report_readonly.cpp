// A report's data views only read, on the embedded engine: a view that
// would write is refused before it runs, with the reason, and the ERP's
// rows stay as they were; the print fails and the entry stays pending. The
// shipped templates and the program's own reads pass.

#include "StoreFixture.h"
#include "WritingViews.h"
#include "tests/connection/ReadGateCases.h"

#include "connection/DbError.h"
#include "connection/ReadOnlyStatement.h"
#include "queue/MarkedPrint.h"
#include "queue/PrintFailures.h"
#include "queue/UnmarkedPrints.h"
#include "report/ExplorerRepository.h"
#include "report/PrintRoutine.h"
#include "report/Report.h"
#include "report/ReportDevices.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <QtTest>

#include <memory>

namespace {
const QString customersSql = QStringLiteral("Select Ordem, Nome From M7_Real..Cli_For Order By Ordem");
const QString copyTableSql = QStringLiteral("Select name From M7_Real..sqlite_master Where name = 'Copia'");
}

class TestReportReadOnly : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> fx;
    ScriptedDialogs dialogs;

private slots:
    void initTestCase() { setLogEnabled(false); }
    void init()
    {
        dialogs = {};
        UserDialogs::install(&dialogs);
        fx = std::make_unique<StoreFixture>();
        fx->addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 1, 18.90}});
    }
    void cleanup()
    {
        fx.reset();
        UserDialogs::install(nullptr);
    }

    void writingViewIsRefusedAndChangesNothing_data() { WritingViews::addRows(); }
    void writingViewIsRefusedAndChangesNothing()
    {
        QFETCH(QString, sql);
        const ResultSet before = fx->conexao.query(customersSql);
        QVERIFY(before.rowCount() > 0);
        const qint64 item = fx->storeItem(QStringLiteral("hostil"), WritingViews::receiptWithVenda(sql));

        Report report;
        ReportDevices devices;
        PrintRoutine routine(fx->conexao, report, devices);
        UnmarkedPrints unmarked;
        PrintFailures failures;
        MarkedPrint marked{fx->conexao, unmarked, failures, QStringLiteral("Guia 1")};
        QueueEntry entry{QStringLiteral("1"), QStringLiteral("4711"), QStringLiteral("1_1"), QString::number(item)};
        PrintRequest request;
        request.itemId = entry.idTemplate;
        request.ordemRegistro = entry.registro;
        request.printer = ReportDevices::pdfPrefix + fx->path(QStringLiteral("pdf"));
        bool markedPrinted = false;
        const PrintOutcome outcome = marked.run(routine, request, QueuePrintTimers{}, entry, true,
                                                [&](const QString &) { markedPrinted = true; });

        QCOMPARE(outcome.status, PrintOutcome::Failed);
        QVERIFY2(outcome.reason.contains(ReadOnlyStatement::refusal), qPrintable(outcome.reason));
        QVERIFY(!markedPrinted);
        QVERIFY(failures.find(QStringLiteral("1")));
        QVERIFY(!dialogs.notices.isEmpty());
        QVERIFY2(dialogs.notices.last().contains(ReadOnlyStatement::refusal), qPrintable(dialogs.notices.last()));
        const ResultSet after = fx->conexao.query(customersSql);
        QCOMPARE(after.rows(), before.rows());
        QVERIFY(fx->conexao.query(copyTableSql).isEmpty());
        QVERIFY(!fx->conexao.inTransaction());
    }

    // Batches, writes and every other kind of statement are refused by the
    // read grammar itself, with its words and where it stopped, before
    // the engine sees them.
    void gateRefusesBeforeTheEngine_data() { ReadGateCases::addRefusedRows(); }
    void gateRefusesBeforeTheEngine()
    {
        QFETCH(QString, sql);
        const ReadOnlyStatement::Verdict verdict = ReadOnlyStatement::judge(sql);
        QVERIFY(!verdict.read);
        const ResultSet before = fx->conexao.query(customersSql);
        try {
            static_cast<void>(fx->conexao.read(sql));
            QFAIL("the statement ran");
        } catch (const DbError &error) {
            QCOMPARE(error.kind(), DbError::Kind::NotARead);
            QCOMPARE(error.message(), ReadOnlyStatement::refusalFor(verdict));
        }
        QCOMPARE(fx->conexao.query(customersSql).rows(), before.rows());
        QVERIFY(!fx->conexao.inTransaction());
    }

    // The server nests block comments, SQLite does not: text that the
    // server's rules read as one statement and a comment may look like two
    // statements to SQLite. Whatever SQLite is given is judged by SQLite
    // itself, so the part after the comment never runs.
    void commentsThatNestDifferentlyHideNothing()
    {
        const QString hidden = QStringLiteral("Select Ordem From M7_Real..Cli_For /* /* */ ; Delete From M7_Real..Cli_For -- */");
        QVERIFY(ReadOnlyStatement::isOneRead(hidden));
        const ResultSet before = fx->conexao.query(customersSql);
        try {
            const ResultSet rows = fx->conexao.read(hidden);
            QCOMPARE(rows.rowCount(), before.rowCount());
        } catch (const DbError &error) {
            QCOMPARE(error.kind(), DbError::Kind::NotARead);
        }
        QCOMPARE(fx->conexao.query(customersSql).rows(), before.rows());
    }

    void nulInABoundValueFailsThePrintWithTheReason()
    {
        Report report;
        ReportDevices devices;
        PrintRoutine routine(fx->conexao, report, devices);
        PrintRequest request;
        request.itemId = QString::number(fx->items.value(QStringLiteral("1_1")));
        request.ordemRegistro = QStringLiteral("4711") + QChar(0);
        request.printer = ReportDevices::pdfPrefix + fx->path(QStringLiteral("pdf"));
        const PrintOutcome outcome = routine.imprimir(request);
        QCOMPARE(outcome.status, PrintOutcome::Failed);
        QVERIFY2(outcome.reason.contains(QStringLiteral("caractere nulo (NUL)")), qPrintable(outcome.reason));
    }

    void shippedTemplatesAndProgramReadsRun()
    {
        const QStringList reads = WritingViews::everyRead(SqlBinder::Dialect::Sqlite);
        for (const QString &sql : reads) {
            try {
                static_cast<void>(fx->conexao.read(sql));
            } catch (const AppError &error) {
                QFAIL(qPrintable(error.message() + QStringLiteral("\n") + sql));
            }
        }
        // And the receipt prints from its stored template.
        Report report;
        ReportDevices devices;
        PrintRoutine routine(fx->conexao, report, devices);
        PrintRequest request;
        request.itemId = QString::number(fx->items.value(QStringLiteral("1_1")));
        request.ordemRegistro = QStringLiteral("4711");
        request.printer = ReportDevices::pdfPrefix + fx->path(QStringLiteral("pdf"));
        const PrintOutcome outcome = routine.imprimir(request);
        QVERIFY2(outcome.status == PrintOutcome::Printed, qPrintable(outcome.reason));
    }

    // The designer's save and an imported file go through the repository:
    // a writing view is refused there at once, naming the view.
    void repositoryRefusesToStoreAWritingView()
    {
        ExplorerRepository repository(fx->conexao);
        ReportTemplate report;
        QString error;
        QVERIFY(TemplateStorage::read(WritingViews::receiptWithVenda(QStringLiteral("Delete From M7_Real..Cli_For Where Ordem = :Ordem_Registro")),
                                      &report, &error));
        const qint64 item = fx->items.value(QStringLiteral("1_1"));
        const QByteArray stored = fx->conexao.query(PrintRoutine::templateStatement(QString::number(item))).bytes(0, QStringLiteral("template"));
        for (const auto &store : std::initializer_list<std::function<void()>>{
                 [&] { repository.saveTemplate(item, report); },
                 [&] { repository.addItem(1, QStringLiteral("importado"), report); }}) {
            try {
                store();
                QFAIL("stored");
            } catch (const AppError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("\"Venda\"")), qPrintable(e.message()));
                QVERIFY2(e.message().contains(ReadOnlyStatement::refusal), qPrintable(e.message()));
            }
        }
        QCOMPARE(fx->conexao.query(PrintRoutine::templateStatement(QString::number(item))).bytes(0, QStringLiteral("template")), stored);
        // The shipped receipt itself saves.
        QVERIFY(TemplateStorage::read(ShippedTemplates::bytes(QStringLiteral("1_1")), &report, &error));
        repository.saveTemplate(item, report);
    }

    // A view that runs past the statement time limit (an endless recursive
    // one here; on a busy server, one waiting on a lock) is cut off: the
    // print fails with a sentence that names the view, the entry stays
    // pending, and the connection serves the next statement at once.
    void slowViewIsCutOffWithItsSentence()
    {
        fx->conexao.close();
        fx->conexao.settings().statementTimeoutSeconds = 1;
        fx->conexao.open();
        const qint64 item = fx->storeItem(
            QStringLiteral("lento"),
            WritingViews::receiptWithVenda(QStringLiteral(
                "With N (I) As (Select 1 Union All Select I + 1 From N) Select Count(*) As Ordem From N")));

        Report report;
        ReportDevices devices;
        PrintRoutine routine(fx->conexao, report, devices);
        UnmarkedPrints unmarked;
        PrintFailures failures;
        MarkedPrint marked{fx->conexao, unmarked, failures, QStringLiteral("Guia 1")};
        QueueEntry entry{QStringLiteral("1"), QStringLiteral("4711"), QStringLiteral("1_1"), QString::number(item)};
        PrintRequest request;
        request.itemId = entry.idTemplate;
        request.ordemRegistro = entry.registro;
        request.printer = ReportDevices::pdfPrefix + fx->path(QStringLiteral("pdf"));
        bool markedPrinted = false;
        const PrintOutcome outcome = marked.run(routine, request, QueuePrintTimers{}, entry, true,
                                                [&](const QString &) { markedPrinted = true; });
        QCOMPARE(outcome.status, PrintOutcome::Failed);
        QVERIFY2(outcome.reason.contains(QStringLiteral("a consulta \"Venda\" demorou demais e foi interrompida depois "
                                                        "de 1 s")),
                 qPrintable(outcome.reason));
        QVERIFY(!markedPrinted);
        QVERIFY(failures.find(QStringLiteral("1")));
        QCOMPARE(fx->conexao.query(customersSql).rowCount() > 0, true);
    }

};

QTEST_MAIN(TestReportReadOnly)
#include "tst_report_readonly.moc"
