// The queues with the real print routine writing PDF files: a template
// that cannot print leaves its entries pending, shown as failed, and once
// it is put right they print, each once.

#include "../report/StoreFixture.h"
#include "queue/Guia1.h"
#include "queue/PrintFailures.h"
#include "queue/ProgramState.h"
#include "report/PrintRoutine.h"
#include "report/Report.h"
#include "report/ReportDevices.h"
#include "util/Clock.h"
#include "util/Log.h"
#include "util/UserDialogs.h"

#include <QDir>
#include <QTest>

#include <memory>

// Test fixture that rebuilds the store, print routine and printer setting in init for every test
// function and tears them down in cleanup, so no queue rows or PDFs carry over between tests or
// data rows.
class TestQueueTemplates : public QObject {
    Q_OBJECT

    std::unique_ptr<StoreFixture> m_store;
    Report m_report;
    ReportDevices m_devices; // PDF folders only
    // Built in init from the fresh store's connection, report and devices, and reset before the
    // store in cleanup.
    std::unique_ptr<PrintRoutine> m_routine;
    ScriptedDialogs m_dialogs;
    // Seeded once with the time this object is built; now() and today() in the tests are read from
    // it.
    FixedClock m_clock{QDateTime::currentDateTime()};
    ProgramState m_state;

    QString pdfFolder() const { return m_store->path(QStringLiteral("Impressos")); }
    // Only files matching *.pdf, sorted by name, so the comparisons and filters below do not
    // depend on directory order.
    QStringList pdfs() const { return QDir(pdfFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name); }
    // Queues one copy of guide 1, template type 1_1, for the given registro; Impresso is left
    // unset, so pending() counts the row.
    qint64 addEntry(qint64 registro, const QDateTime &gerada)
    {
        DemoStore::insertRow(m_store->conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                             {{QStringLiteral("Guia"), 1}, {QStringLiteral("Ordem_Filial"), 1},
                              {QStringLiteral("Template_Tipo"), QStringLiteral("1_1")}, {QStringLiteral("Ordem_Usuario"), 1},
                              {QStringLiteral("Ordem_Registro"), registro}, {QStringLiteral("Quantidade"), 1},
                              {QStringLiteral("Versao"), QStringLiteral("1.1.0.0")}, {QStringLiteral("Gerada"), gerada}});
        // Returns the new row's Ordem by taking Max(Ordem) right after the insert, which relies on
        // the newest row having the highest Ordem.
        return m_store->conexao.query(QStringLiteral("Select Max(Ordem) As M From VX_Principal..VX_Bandeli_Registros"))
            .value(0, QStringLiteral("M"))
            .toLongLong();
    }
    // Entries not yet marked printed, i.e. rows whose Impresso is still null.
    int pending()
    {
        return m_store->conexao
            .query(QStringLiteral("Select Count(*) As N From VX_Principal..VX_Bandeli_Registros Where Impresso is null"))
            .value(0, QStringLiteral("N"))
            .toInt();
    }
    void setTemplate(qint64 item, const QByteArray &bytes)
    {
        // The bytes are embedded as an SQLite literal produced by SqlBinder, not bound as a
        // parameter; the item id is formatted as a plain integer.
        m_store->conexao.execute(QStringLiteral("Update VX_Principal..rb_item Set template = %1 Where item_id = %2")
                                     .arg(SqlBinder::literal(bytes, SqlBinder::Dialect::Sqlite))
                                     .arg(item));
    }
    // Cycles of queue 1 as its timers run them.
    void cycles(Guia1 &guia, int count)
    {
        // Each cycle runs the listing timer once, then one print tick only if the listing armed
        // the auto-print timer, so count 5 allows at most 5 print attempts.
        for (int i = 0; i < count; ++i) {
            guia.TimeGuia1Listar_RegTimer();
            if (guia.TimeAuto_Impressora1.isActive())
                guia.TimeAuto_Impressora1Timer();
        }
    }

private slots:
    void init()
    {
        setLogEnabled(false);
        // A fresh ScriptedDialogs per test, so messages shown in an earlier test or data row are
        // gone.
        m_dialogs = ScriptedDialogs();
        UserDialogs::install(&m_dialogs);
        Clock::install(&m_clock);
        m_store = std::make_unique<StoreFixture>();
        m_routine = std::make_unique<PrintRoutine>(m_store->conexao, m_report, m_devices);
        // The PDF: prefix plus the fixture folder sends queue 1's output to files that pdfs()
        // reads.
        m_state.Impressora_Guia1 = QStringLiteral("PDF:") + pdfFolder();
    }
    void cleanup()
    {
        // The routine goes before the store it was built from; then the global hooks are cleared
        // so later code does not reach this object's dialogs and clock.
        m_routine.reset();
        m_store.reset();
        UserDialogs::install(nullptr);
        Clock::install(nullptr);
    }

    // The store cannot be asked for the template (locked, the link gone):
    // nothing says it changed, so the entry's back-off stands; once it can
    // be read and did change, the entry is due at once.
    void unreadableTemplateDoesNotEndTheBackOff()
    {
        QueueEntry entry;
        entry.ordem = QStringLiteral("7");
        entry.templateTipo = QStringLiteral("1_1");
        entry.idTemplate = QString::number(m_store->items.value(QStringLiteral("1_1")));
        PrintFailures failures;
        const QDateTime now = m_clock.now();
        // One recorded failure at now is enough to hold the entry, as the next check asserts.
        failures.record(m_store->conexao, entry, PrintOutcome(PrintOutcome::Failed, QStringLiteral("modelo danificado")), now);
        QVERIFY(failures.isHeld(entry, now));

        // With the connection closed the template cannot be read, so the release step has no
        // evidence of a change and the hold must stand.
        m_store->conexao.close();
        failures.releaseChangedTemplates(m_store->conexao);
        QVERIFY(failures.isHeld(entry, now));

        m_store->conexao.open();
        // After reopening, the template gets different bytes; releaseChangedTemplates must now see
        // the change and lift the hold.
        setTemplate(m_store->items.value(QStringLiteral("1_1")), QByteArrayLiteral("outro"));
        failures.releaseChangedTemplates(m_store->conexao);
        QVERIFY(!failures.isHeld(entry, now));
    }

    void brokenTemplateKeepsEntriesPendingUntilRestored_data()
    {
        // garbage replaces the bytes, truncated keeps the first half of the shipped template,
        // missing points every template row at item 9999.
        QTest::addColumn<QString>("fault");
        QTest::newRow("template replaced by garbage") << "garbage";
        QTest::newRow("template truncated") << "truncated";
        QTest::newRow("report item missing") << "missing";
    }
    void brokenTemplateKeepsEntriesPendingUntilRestored()
    {
        QFETCH(QString, fault);
        const qint64 item = m_store->items.value(QStringLiteral("1_1"));
        const QByteArray good = ShippedTemplates::bytes(QStringLiteral("1_1"));
        // The shipped 1_1 template is stored first, so good is the state that restoring returns
        // to.
        DemoStore::addTemplate(m_store->conexao, QStringLiteral("1_1"), item);
        const QDate today = m_clock.today();
        // Registros 501 to 503 get sales 9501 to 9503 and generation times 10:01, 10:02 and 10:03
        // today.
        for (qint64 registro : {501, 502, 503}) {
            m_store->addSale(registro, 9000 + registro, {{QStringLiteral("Café"), 1, 10}});
            addEntry(registro, QDateTime(today, QTime(10, int(registro - 500))));
        }
        if (fault == "garbage")
            setTemplate(item, QByteArrayLiteral("\x01\x02 not a template"));
        else if (fault == "truncated")
            setTemplate(item, good.left(good.size() / 2));
        else
            m_store->conexao.execute(QStringLiteral("Update VX_Principal..VX_Bandeli_Template Set ID_Template = 9999"));

        Guia1 guia(m_store->conexao, m_state, *m_routine);
        // All three date filters set to today so the entries fall inside the listing.
        guia.DtGuia1RegPendentes = guia.DtGuia1RegImpressos1 = guia.DtGuia1RegImpressos2 = today;
        guia.CBoxGuia1PrintAuto = true;
        cycles(guia, 5);

        // Each entry was tried once, none printed, none marked.
        QCOMPARE(pdfs(), QStringList());
        QCOMPARE(pending(), 3);
        QCOMPARE(guia.pendentes().rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            QVERIFY(!guia.pendentes().text(row, QStringLiteral("Falha")).isEmpty());
        QVERIFY2(guia.statusLine().endsWith(QStringLiteral("(3 documentos aguardando)")), qPrintable(guia.statusLine()));
        // After the failures the auto-print timer is left stopped, with all three entries still
        // shown as pending.
        QVERIFY(!guia.TimeAuto_Impressora1.isActive());
        if (fault == "missing")
            QCOMPARE(m_dialogs.messages, QStringList(3, QStringLiteral("Relatório não encontrado!")));
        else
            QVERIFY(m_dialogs.messages.isEmpty());

        if (fault == "missing")
            m_store->conexao.execute(QStringLiteral("Update VX_Principal..VX_Bandeli_Template Set ID_Template = %1").arg(item));
        else
            setTemplate(item, good);
        cycles(guia, 5);

        const QStringList printed = pdfs();
        QVERIFY2(printed.size() == 3, qPrintable(printed.join(QStringLiteral(", "))));
        // Each registro matches exactly one file name, so no entry printed twice after the repair.
        for (const QString registro : {"501", "502", "503"})
            QCOMPARE(printed.filter(QStringLiteral("1_1-%1").arg(registro)).size(), 1);
        QCOMPARE(pending(), 0);
        QVERIFY(guia.statusLine().isEmpty());
    }
};

// Creates the application and runs every private slot, with init and cleanup around each test
// function.
QTEST_MAIN(TestQueueTemplates)
#include "tst_queue_templates.moc"
