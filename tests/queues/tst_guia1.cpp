#include "QueueFixture.h"
#include "queue/Carregar_Impressora.h"
#include "queue/Guia1.h"
#include "queue/PrintJobs.h"
#include "util/DayRollover.h"
#include "util/ErrorNotices.h"
#include "util/FileStem.h"
#include "util/HandlerGuard.h"
#include "util/Spooler.h"

#include <QtTest>
#include <QScopeGuard>

#include <memory>

namespace {
const QDate chosenDay(2022, 6, 5);

QDateTime at(const QDate &day, int hour, int minute, int second = 0) { return QDateTime(day, QTime(hour, minute, second)); }

// "search list print" as on/off, e.g. "110".
QString timerState(const Guia1 &guia)
{
    auto bit = [](const QTimer &timer) { return timer.isActive() ? QLatin1Char('1') : QLatin1Char('0'); };
    return QString() + bit(guia.TimeGuia1Buscar_Ped) + bit(guia.TimeGuia1Listar_Reg) + bit(guia.TimeAuto_Impressora1);
}

// A spooler whose jobs are in the states a test sets; every job it is
// asked about is known.
class FakeSpooler : public Spooler {
public:
    Printer printer(const QString &) override { return {true, true, false, Trouble::None, {}, {}}; }
    int submit(const Document &, QString *) override { return 0; }
    Job job(const QString &, int id) override
    {
        Job job;
        job.id = id;
        job.state = states.value(id, Job::State::Pending);
        return job;
    }
    Job findJob(const QString &, const QString &, const QDateTime &) override { return {}; }
    QHash<int, Job::State> states;
};

void setTimerState(Guia1 &guia, const QString &state)
{
    QTimer *timers[] = {&guia.TimeGuia1Buscar_Ped, &guia.TimeGuia1Listar_Reg, &guia.TimeAuto_Impressora1};
    for (int i = 0; i < 3; ++i)
        state.at(i) == QLatin1Char('1') ? timers[i]->start() : timers[i]->stop();
}
}

class TestGuia1 : public QObject {
    Q_OBJECT

    std::unique_ptr<QueueFixture> fx;
    std::unique_ptr<Guia1> guia;

    int entriesOf(qint64 registro, const QString &tipo = QStringLiteral("1_1"))
    {
        return fx->count(QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                         QStringLiteral("Ordem_Registro = %1 and Template_Tipo = '%2'").arg(registro).arg(tipo));
    }
    bool isPrinted(qint64 ordem)
    {
        return fx->scalar(QStringLiteral("Select Impresso From VX_Principal..VX_Bandeli_Registros Where Ordem = %1").arg(ordem)).isValid();
    }
    // A sale's document, settled on another day than any list looks at,
    // so that its entries show their ERP key as Registro.
    void addDocument(qint64 ordem)
    {
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(ordem, at(QDate(2000, 1, 1), 9, 0)));
    }

private slots:
    void init()
    {
        fx = std::make_unique<QueueFixture>();
        guia = std::make_unique<Guia1>(fx->conexao, fx->state, fx->printing);
        guia->DtGuia1RegPendentes = chosenDay;
        guia->DtGuia1RegImpressos1 = chosenDay;
        guia->DtGuia1RegImpressos2 = chosenDay;
    }
    void cleanup()
    {
        guia.reset();
        fx.reset();
    }

    void searchQueuesEachSettledSaleOnce_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("filial");
        QTest::addColumn<int>("desefetivadoFinanceiro");
        QTest::addColumn<int>("desefetivadoEstoque");
        QTest::addColumn<int>("efetivadoFinanceiro");
        QTest::addColumn<int>("settledDaysAfterChosen");
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("salesperson");
        QTest::addColumn<bool>("customer");
        QTest::addColumn<bool>("queued");

        QTest::newRow("VND settled on the chosen day") << "VND" << 1 << 0 << 0 << 1 << 0 << true << true << true << true;
        QTest::newRow("VPC settled on the chosen day") << "VPC" << 1 << 0 << 0 << 1 << 0 << true << true << true << true;
        QTest::newRow("other operation code") << "DEV" << 1 << 0 << 0 << 1 << 0 << true << true << true << false;
        QTest::newRow("other branch") << "VND" << 2 << 0 << 0 << 1 << 0 << true << true << true << false;
        QTest::newRow("financially undone") << "VND" << 1 << 1 << 0 << 1 << 0 << true << true << true << false;
        QTest::newRow("stock undone") << "VND" << 1 << 0 << 1 << 1 << 0 << true << true << true << false;
        QTest::newRow("not settled") << "VND" << 1 << 0 << 0 << 0 << 0 << true << true << true << false;
        QTest::newRow("settled the day before") << "VND" << 1 << 0 << 0 << 1 << -1 << true << true << true << false;
        QTest::newRow("settled the day after") << "VND" << 1 << 0 << 0 << 1 << 1 << true << true << true << false;
        QTest::newRow("account missing") << "VND" << 1 << 0 << 0 << 1 << 0 << false << true << true << false;
        QTest::newRow("salesperson missing") << "VND" << 1 << 0 << 0 << 1 << 0 << true << false << true << false;
        QTest::newRow("customer missing") << "VND" << 1 << 0 << 0 << 1 << 0 << true << true << false << false;
    }
    void searchQueuesEachSettledSaleOnce()
    {
        QFETCH(QString, tipo);
        QFETCH(int, filial);
        QFETCH(int, desefetivadoFinanceiro);
        QFETCH(int, desefetivadoEstoque);
        QFETCH(int, efetivadoFinanceiro);
        QFETCH(int, settledDaysAfterChosen);
        QFETCH(bool, account);
        QFETCH(bool, salesperson);
        QFETCH(bool, customer);
        QFETCH(bool, queued);

        DemoStore::Document sale = DemoStore::Document::settledSale(100, at(chosenDay.addDays(settledDaysAfterChosen), 23, 59));
        sale.Tipo_Operacao = tipo;
        sale.Ordem_Filial = filial;
        sale.Desefetivado_Financeiro = desefetivadoFinanceiro;
        sale.Desefetivado_Estoque = desefetivadoEstoque;
        sale.Efetivado_Financeiro = efetivadoFinanceiro;
        sale.Ordem_Funcionario_Efetivacao_Financeiro = 7;
        if (!account)
            sale.Ordem_Financeiro = 99; // no such row
        if (!salesperson)
            sale.Ordem_Vendedor1 = 99;
        if (!customer)
            sale.Ordem_Cli_For = 99;
        DemoStore::addDocument(fx->conexao, sale);

        guia->TimeGuia1Buscar_PedTimer();
        QCOMPARE(entriesOf(100), queued ? 1 : 0);
        if (!queued)
            return;

        const ResultSet entry = fx->rows(QStringLiteral(
            "Select Ordem, Guia, Ordem_Filial, Ordem_Usuario, Quantidade, Versao, Gerada, Impresso From VX_Principal..VX_Bandeli_Registros"));
        QCOMPARE(entry.text(0, "Guia"), QStringLiteral("1"));
        QCOMPARE(entry.text(0, "Ordem_Filial"), QStringLiteral("1"));
        QCOMPARE(entry.text(0, "Ordem_Usuario"), QStringLiteral("7"));
        QCOMPARE(entry.text(0, "Quantidade"), QStringLiteral("1"));
        QCOMPARE(entry.text(0, "Versao"), QStringLiteral("1.1.0.0"));
        QVERIFY(!entry.isNull(0, "Gerada"));
        QVERIFY(entry.isNull(0, "Impresso"));

        // Never again: neither while pending nor once printed.
        guia->TimeGuia1Buscar_PedTimer();
        QCOMPARE(entriesOf(100), 1);
        fx->exec(QStringLiteral("Update VX_Principal..VX_Bandeli_Registros Set Impresso = GetDate()"));
        guia->TimeGuia1Buscar_PedTimer();
        QCOMPARE(entriesOf(100), 1);
    }

    void printsLowestPriorityThenNewestFirst()
    {
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        guia->CBoxGuia1PrintAuto = true;
        for (qint64 registro : {1, 2, 3, 4})
            addDocument(registro);
        fx->addEntry("1_1", 1, at(today, 10, 0));
        fx->addEntry("1_1", 2, at(today, 10, 1));
        fx->addEntry("1_1", 3, at(today, 10, 2));
        fx->addEntry("1_1", 4, at(today, 9, 0), QVariant(), -1);

        for (int cycle = 0; cycle < 4; ++cycle) {
            guia->TimeGuia1Listar_RegTimer();
            QVERIFY(guia->TimeAuto_Impressora1.isActive());
            guia->TimeAuto_Impressora1Timer();
        }
        guia->TimeGuia1Listar_RegTimer();

        QCOMPARE(fx->printing.printedRegistros(), QStringList({"4", "3", "2", "1"}));
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros", "Impresso is null"), 0);
        QVERIFY(guia->pendentes().isEmpty());
        QVERIFY(!guia->TimeAuto_Impressora1.isActive());
    }

    void automaticPrintNeedsTheBoxAndToday_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("daysBeforeToday");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("prints");

        QTest::newRow("box unticked") << false << 0 << false << false;
        QTest::newRow("box ticked, chosen day not today") << true << 1 << false << false;
        QTest::newRow("box ticked, today") << true << 0 << false << true;
        QTest::newRow("preview: still marked") << true << 0 << true << true;
    }
    void automaticPrintNeedsTheBoxAndToday()
    {
        QFETCH(bool, ticked);
        QFETCH(int, daysBeforeToday);
        QFETCH(bool, preview);
        QFETCH(bool, prints);

        const QDate day = fx->clock.today().addDays(-daysBeforeToday);
        guia->DtGuia1RegPendentes = day;
        guia->CBoxGuia1PrintAuto = ticked;
        fx->state.CkBoxPreview = preview;
        addDocument(1);
        const qint64 entry = fx->addEntry("1_1", 1, at(day, 10, 0));

        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(guia->pendentes().rowCount(), 1);
        QCOMPARE(guia->TimeAuto_Impressora1.isActive(), prints);
        if (guia->TimeAuto_Impressora1.isActive())
            guia->TimeAuto_Impressora1Timer();

        QCOMPARE(fx->printing.requests.size(), prints ? 1 : 0);
        QCOMPARE(isPrinted(entry), prints);
        if (prints) {
            const PrintRequest &request = fx->printing.requests.first();
            QCOMPARE(request.preview, preview);
            QCOMPARE(request.itemId, QStringLiteral("11"));
            QCOMPARE(request.ordemRegistro, QStringLiteral("1"));
            QCOMPARE(request.printer, QStringLiteral("Balcao"));
            QVERIFY(!request.reimpressao);
            QVERIFY(guia->pendentes().isEmpty());
        }
    }

    void listsAndPrintsEntriesOfOtherCodes()
    {
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        guia->CBoxGuia1PrintAuto = true;
        fx->addEntry("1_2", 500, at(today, 10, 0));
        fx->addEntry("2_1", 600, at(today, 9, 0));
        DemoStore::insertRow(fx->conexao, "M7_Real..Movimento_Ordem_Servico",
                             {{"Ordem", 1}, {"Ordem_Movimento", 600}, {"Numero", 4321}});

        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(guia->pendentes().rowCount(), 2);
        QCOMPARE(guia->pendentes().text(0, "Registro"), QStringLiteral("500"));
        QCOMPARE(guia->pendentes().text(1, "Registro"), QStringLiteral("4321"));

        guia->TimeAuto_Impressora1Timer();
        guia->TimeGuia1Listar_RegTimer();
        guia->TimeAuto_Impressora1Timer();
        // The open order waits for queue 2; only the service order prints.
        QCOMPARE(fx->printing.requests.size(), 1);
        QCOMPARE(fx->printing.requests[0].itemId, QStringLiteral("21"));
        QCOMPARE(fx->printing.requests[0].printer, QStringLiteral("Balcao"));
        QCOMPARE(fx->printing.requests[0].ordemRegistro, QStringLiteral("4321"));
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros", "Impresso is null"), 1);
    }

    // Open orders are queue 2's: queue 1 lists them while they wait and
    // says whose they are, but its automatic print, its drain and its
    // earlier days never take one; a person's double-click still prints
    // one on queue 1's printer.
    void queue2sOrdersWaitForQueue2()
    {
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        guia->CBoxGuia1PrintAuto = true;
        addDocument(1);
        const qint64 order = fx->addEntry("1_2", 500, at(today, 10, 5)); // newest: the first row
        fx->addEntry("1_2", 501, at(today.addDays(-1), 10, 0));      // an earlier day's
        const qint64 sale = fx->addEntry("1_1", 1, at(today, 10, 0));

        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(guia->pendentes().rowCount(), 2);
        QCOMPARE(guia->pendentes().text(0, "Registro"), QStringLiteral("500"));
        QCOMPARE(guia->pendentes().text(0, PrintFailures::columnName), QStringLiteral("aguarda a Guia 2"));
        QVERIFY(guia->pendentes().text(1, PrintFailures::columnName).isEmpty());
        QCOMPARE(guia->Ordem_Bandeli, QString::number(sale));
        guia->TimeAuto_Impressora1Timer();
        QVERIFY(isPrinted(sale));

        for (int cycle = 0; cycle < 2; ++cycle) {
            guia->TimeGuia1Listar_RegTimer();
            QVERIFY(!guia->TimeAuto_Impressora1.isActive());
            guia->TimeAuto_Impressora1Timer();
        }
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"1"});
        QVERIFY(!isPrinted(order));

        guia->DBGridGuia1PendentesDblClick(0);
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"1", "500"}));
        QCOMPARE(fx->printing.requests.last().printer, QStringLiteral("Balcao"));
        QVERIFY(isPrinted(order));
    }

    // The question before a print names the document and where it goes;
    // its first words stay "Confirmar?".
    void printQuestionNamesTheDocumentAndWhereItGoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("inErp");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("named"); // %1: the entry's key
        QTest::newRow("sale with its customer")
            << "1_1" << true << false << "Confirmar?\n\nVenda 1, cliente Cliente 1 (registro %1)\nImpressora: Balcao";
        QTest::newRow("order the ERP does not know")
            << "1_2" << false << false << "Confirmar?\n\nPedido 1 (registro %1)\nImpressora: Balcao";
        QTest::newRow("preview ticked") << "1_1" << true << true
                                        << "Confirmar?\n\nVenda 1, cliente Cliente 1 (registro %1)\nDestino: "
                                           "visualização em tela";
    }
    void printQuestionNamesTheDocumentAndWhereItGoes()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, inErp);
        QFETCH(bool, preview);
        QFETCH(QString, named);
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        fx->state.CkBoxPreview = preview;
        if (inErp)
            addDocument(1);
        const qint64 entry = fx->addEntry(tipo, 1, at(today, 10, 0));
        guia->TimeGuia1Listar_RegTimer();
        fx->dialogs.answers = {false};
        guia->DBGridGuia1PendentesDblClick(0);
        QCOMPARE(fx->dialogs.questions, QStringList{named.arg(entry)});
        QVERIFY(fx->printing.requests.isEmpty());
    }

    // A job a person cancels is a decision: the entry stays pending, shown
    // as cancelled, said once, never sent again by itself, and printed by a
    // double-click. One the printer aborts is a fault, retried as before.
    void jobEndedByAPersonOrByThePrinter_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("retried");
        QTest::addColumn<QString>("said");
        QTest::newRow("cancelled: waits for a person")
            << int(Spooler::Job::State::Canceled) << false << "foi cancelado na impressora Balcao";
        QTest::newRow("aborted: printed again") << int(Spooler::Job::State::Aborted) << true << "foi abortado pela impressora Balcao";
    }
    void jobEndedByAPersonOrByThePrinter()
    {
        QFETCH(int, state);
        QFETCH(bool, retried);
        QFETCH(QString, said);
        FakeSpooler spooler;
        Spooler::install(&spooler);
        const auto uninstall = qScopeGuard([] { Spooler::install(nullptr); });
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        guia->CBoxGuia1PrintAuto = true;
        addDocument(1);
        const qint64 entry = fx->addEntry("1_1", 1, at(today, 10, 0));
        for (int id : {81, 82}) {
            PrintOutcome handed = PrintOutcome::printed();
            handed.jobId = id;
            handed.jobPrinter = QStringLiteral("Balcao");
            fx->printing.outcomes << handed;
        }
        guia->TimeGuia1Listar_RegTimer();
        guia->TimeAuto_Impressora1Timer();
        QVERIFY(guia->jobs().inFlight(QString::number(entry)));

        spooler.states[81] = Spooler::Job::State(state);
        guia->jobs().follow();
        QVERIFY(!isPrinted(entry));
        QCOMPARE(fx->dialogs.notices.size(), 1);
        QVERIFY2(fx->dialogs.notices.first().contains(said), qPrintable(fx->dialogs.notices.first()));
        QCOMPARE(fx->dialogs.notices.first().contains(QStringLiteral("duplo clique")), !retried);

        for (int cycle = 0; cycle < 3; ++cycle) {
            fx->clock.advance(8000);
            guia->TimeGuia1Listar_RegTimer();
            if (guia->TimeAuto_Impressora1.isActive())
                guia->TimeAuto_Impressora1Timer();
        }
        QCOMPARE(fx->printing.requests.size(), retried ? 2 : 1);
        QCOMPARE(fx->dialogs.notices.size(), 1);
        if (retried)
            return;
        const QString shown = guia->pendentes().text(0, PrintFailures::columnName);
        QVERIFY2(shown.startsWith(QStringLiteral("cancelado na impressora em %1").arg(today.toString("dd/MM/yyyy"))),
                 qPrintable(shown));
        QVERIFY(guia->statusLine().isEmpty()); // the printer works: nothing stops the queue

        guia->DBGridGuia1PendentesDblClick(0);
        QCOMPARE(fx->printing.requests.size(), 2);
        spooler.states[82] = Spooler::Job::State::Completed;
        guia->jobs().follow();
        QVERIFY(isPrinted(entry));
    }

    void printedListTakesTheWholeLastDay_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("registros");

        QTest::newRow("one day, to its last second") << chosenDay << chosenDay << QStringList{"2"};
        QTest::newRow("two days, newest first") << chosenDay.addDays(-1) << chosenDay << QStringList{"2", "1"};
        QTest::newRow("first day after the last") << chosenDay.addDays(1) << chosenDay << QStringList{};
    }
    void printedListTakesTheWholeLastDay()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, registros);

        const QDateTime printedAt = at(chosenDay.addDays(1), 8, 0);
        fx->addEntry("1_1", 1, at(chosenDay.addDays(-1), 12, 0), printedAt);
        fx->addEntry("1_1", 2, at(chosenDay, 23, 59, 59), printedAt);
        fx->addEntry("1_1", 3, at(chosenDay.addDays(1), 0, 0), printedAt);
        fx->addEntry("1_1", 4, at(chosenDay, 12, 0)); // pending: never listed here

        guia->DtGuia1RegImpressos1 = first;
        guia->DtGuia1RegImpressos2 = last;
        guia->Listar_Registros_Impressos_Guia1();

        QStringList listed;
        for (int row = 0; row < guia->impressos().rowCount(); ++row)
            listed << guia->impressos().text(row, "Registro");
        QCOMPARE(listed, registros);
    }

    // Timers as "search list print"; every handler from a typical state.
    void timerStatesAfterEachHandler_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("pendingRow");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");

        QTest::newRow("search changes no timer") << "search" << true << true << true << "101" << "101";
        QTest::newRow("list, nothing pending: print off") << "list" << false << true << true << "111" << "110";
        QTest::newRow("list, ticked and today: print due") << "list" << true << true << true << "110" << "111";
        QTest::newRow("list, unticked: print timer kept on") << "list" << true << false << true << "111" << "111";
        QTest::newRow("list, unticked: print timer kept off") << "list" << true << false << true << "110" << "110";
        QTest::newRow("automatic print: back to watching") << "auto" << true << true << true << "111" << "110";
        QTest::newRow("pending double-click, yes") << "pending" << true << true << true << "110" << "110";
        QTest::newRow("pending double-click, no") << "pending" << true << true << false << "110" << "110";
        QTest::newRow("pending double-click, empty list") << "pending" << false << true << true << "110" << "110";
        QTest::newRow("printed double-click, yes") << "printed" << true << true << true << "110" << "110";
        QTest::newRow("printed double-click, no: timers back on") << "printed" << true << true << false << "111" << "111";
        QTest::newRow("printed double-click, empty list: timers back on") << "printed" << false << true << true << "110" << "110";
    }
    void timerStatesAfterEachHandler()
    {
        QFETCH(QString, handler);
        QFETCH(bool, pendingRow);
        QFETCH(bool, ticked);
        QFETCH(bool, answer);
        QFETCH(QString, before);
        QFETCH(QString, after);

        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        for (qint64 document : {1, 2})
            addDocument(document);
        guia->DtGuia1RegImpressos1 = today;
        guia->DtGuia1RegImpressos2 = today;
        if (pendingRow) {
            fx->addEntry("1_1", 1, at(today, 10, 0));
            fx->addEntry("1_1", 2, at(today, 9, 0), at(today, 9, 30));
        }
        guia->CBoxGuia1PrintAuto = true;
        guia->TimeGuia1Listar_RegTimer(); // fills both lists and the current entry
        guia->CBoxGuia1PrintAuto = ticked;
        setTimerState(*guia, before);
        fx->dialogs.answers = {answer};

        const int row = pendingRow ? 0 : -1;
        if (handler == "search")
            guia->TimeGuia1Buscar_PedTimer();
        else if (handler == "list")
            guia->TimeGuia1Listar_RegTimer();
        else if (handler == "auto")
            guia->TimeAuto_Impressora1Timer();
        else if (handler == "pending")
            guia->DBGridGuia1PendentesDblClick(row);
        else
            guia->DBGridGuia1ImpressosDblClick(row);

        QCOMPARE(timerState(*guia), after);
    }

    void doubleClickPrintsTheRowClicked()
    {
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        for (qint64 document : {1, 2, 3})
            addDocument(document);
        const qint64 a = fx->addEntry("1_1", 1, at(today, 10, 0));
        const qint64 b = fx->addEntry("1_1", 2, at(today, 10, 1));
        guia->TimeGuia1Listar_RegTimer(); // rows: b, a
        QCOMPARE(guia->Ordem_Registro, QStringLiteral("2"));

        // A list tick while the question is open: a newer entry arrives and
        // the grid's row 1 becomes b.
        fx->dialogs.duringQuestion = [&] {
            fx->addEntry("1_1", 3, at(today, 10, 2));
            guia->TimeGuia1Listar_RegTimer();
        };
        guia->DBGridGuia1PendentesDblClick(1);

        QCOMPARE(fx->printing.printedRegistros(), QStringList{"1"});
        QVERIFY(isPrinted(a));
        QVERIFY(!isPrinted(b));
        // The automatic print's entry is the listing's, not the click's.
        QCOMPARE(guia->Ordem_Registro, QStringLiteral("3"));
    }

    void nullEmployeeKeyIsReportedAtEveryTick()
    {
        DemoStore::Document sale = DemoStore::Document::settledSale(100, at(chosenDay, 10, 0));
        sale.Ordem_Funcionario_Efetivacao_Financeiro = QVariant();
        DemoStore::addDocument(fx->conexao, sale);
        guia->TimeGuia1Buscar_Ped.start();

        for (int tick = 1; tick <= 2; ++tick) {
            guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
            QCOMPARE(fx->dialogs.messages.size(), 2 * tick);
            const QString shown = fx->dialogs.messages.at(2 * tick - 2);
            QVERIFY2(shown.startsWith("Erro: "), qPrintable(shown));
            QCOMPARE(fx->dialogs.messages.at(2 * tick - 1), shown.mid(6)); // then the guard's box
        }
        QCOMPARE(entriesOf(100), 0);
        QVERIFY(guia->TimeGuia1Buscar_Ped.isActive());
    }

    // A store locked by another program, tick after tick: one lasting
    // notice in Portuguese with the server's words, no box; it goes when a
    // statement works again, and the sale is queued then.
    void storeLockedByAnotherProgramIsOneNoticePerOutage()
    {
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(100, at(chosenDay, 10, 0)));
        fx->faults = {Faults::StoreBusy, "Order by M.Data_Efetivado_Financeiro", 5};
        for (int tick = 0; tick < 5; ++tick)
            guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
        QVERIFY2(fx->dialogs.messages.isEmpty(), qPrintable(fx->dialogs.messages.join('|')));
        QCOMPARE(fx->dialogs.lastingHistory,
                 QStringList{ErrorNotices::databaseUnavailableText.arg(QStringLiteral("database is locked"))});
        QCOMPARE(entriesOf(100), 0);

        guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
        QCOMPARE(fx->dialogs.lasting, QString());
        QCOMPARE(entriesOf(100), 1);
        QVERIFY(fx->dialogs.messages.isEmpty());
    }

    void lostConnectionDuringSearchQueuesNothingTwice()
    {
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(100, at(chosenDay, 10, 0)));
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(101, at(chosenDay, 11, 0)));
        // The first insert reaches the server, its answer does not.
        fx->faults = {Faults::LoseLinkAfterRun, "Insert Into VX_Principal..VX_Bandeli_Registros", 1};

        guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
        // Told by the lasting notice, not by a box.
        QCOMPARE(fx->dialogs.lasting, ErrorNotices::connectionLostText);
        QVERIFY(fx->dialogs.messages.isEmpty());
        QCOMPARE(fx->conexao.reconnects(), 1);
        guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
        guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });

        QCOMPARE(entriesOf(100), 1);
        QCOMPARE(entriesOf(101), 1);
        QCOMPARE(fx->dialogs.lasting, QString()); // statements work again
    }

    // Each statement of queue 1 failing once: the box (which waits for
    // nobody), the timers after it, and the next cycle, which queues and
    // prints the sale once.
    void databaseErrorInEachStatement_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("prints");

        const QStringList injected{"Injected failure"};
        QTest::newRow("search") << "Order by M.Data_Efetivado_Financeiro" << "search" << injected << "110" << 1;
        QTest::newRow("insert") << "Insert Into VX_Principal..VX_Bandeli_Registros  (Guia" << "search"
                                << QStringList({"Erro: Injected failure", "Injected failure"}) << "110" << 1;
        QTest::newRow("pending list") << "R.Impresso is Null     and R.Gerada" << "list" << injected << "110" << 1;
        QTest::newRow("printed list") << "R.Impresso is not Null" << "list" << injected << "111" << 1;
        QTest::newRow("earlier days") << "Min(R.Gerada)" << "list" << injected << "111" << 1;
        // Printed but not marked: the mark is retried, the sale not printed again.
        QTest::newRow("marking") << "Set Impresso = GetDate()  Where Ordem" << "print" << injected << "110" << 1;
    }
    void databaseErrorInEachStatement()
    {
        QFETCH(QString, marker);
        QFETCH(QString, handler);
        QFETCH(QStringList, boxes);
        QFETCH(QString, after);
        QFETCH(int, prints);
        fx->dialogs.holdErrorBoxes = true; // nobody answers
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = guia->DtGuia1RegImpressos1 = guia->DtGuia1RegImpressos2 = today;
        guia->CBoxGuia1PrintAuto = true;
        setTimerState(*guia, "110");
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(100, at(today, 9, 0)));
        if (handler != "search")
            guia->TimeGuia1Buscar_PedTimer();
        if (handler == "print")
            guia->TimeGuia1Listar_RegTimer();
        fx->faults = {Faults::FailStatement, marker, 1};

        const auto run = [&] {
            if (handler == "search")
                guarded([&] { guia->TimeGuia1Buscar_PedTimer(); });
            else if (handler == "list")
                guarded([&] { guia->TimeGuia1Listar_RegTimer(); });
            else
                guarded([&] { guia->TimeAuto_Impressora1Timer(); });
        };
        run();
        QCOMPARE(fx->dialogs.messages, boxes);
        QCOMPARE(timerState(*guia), after);
        QVERIFY(fx->dialogs.lasting.isEmpty());
        // Again while the boxes are open: no new box, a counted notice.
        if (handler != "print") {
            fx->faults = {Faults::FailStatement, marker, 1};
            run();
            QCOMPARE(fx->dialogs.messages, boxes);
            QVERIFY2(!fx->dialogs.notices.isEmpty() && fx->dialogs.notices.last().contains("(2 vezes)"),
                     qPrintable(fx->dialogs.notices.join('|')));
        }

        // The next ticks queue and print the sale, once.
        for (int cycle = 0; cycle < 2; ++cycle) {
            guia->TimeGuia1Buscar_PedTimer();
            guia->TimeGuia1Listar_RegTimer();
            if (guia->TimeAuto_Impressora1.isActive())
                guia->TimeAuto_Impressora1Timer();
        }
        QCOMPARE(entriesOf(100), 1);
        QCOMPARE(fx->printing.printedRegistros(), QStringList(prints, "100"));
    }

    void midnightMovesTheDayAndPrintingGoesOn()
    {
        fx->clock.set(at(QDate(2026, 3, 14), 23, 59, 40));
        const QDate before = fx->clock.today();
        const QDate after = before.addDays(1);
        DayRollover rollover;
        rollover.start();
        // The window's pickers: the pending day and the end of the printed
        // range showed today, the user set the start of the range earlier.
        guia->DtGuia1RegPendentes = guia->DtGuia1RegImpressos2 = before;
        guia->DtGuia1RegImpressos1 = before.addDays(-3);
        connect(&rollover, &DayRollover::dayChanged, &rollover, [&](const QDate &previous, const QDate &today) {
            for (QDate *picker : {&guia->DtGuia1RegPendentes, &guia->DtGuia1RegImpressos1, &guia->DtGuia1RegImpressos2})
                *picker = DayRollover::follow(*picker, previous, today);
        });
        guia->CBoxGuia1PrintAuto = true;
        fx->printing.next = {PrintOutcome::PrinterUnavailable, QStringLiteral("off")};
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(100, at(before, 23, 59, 30)));
        guia->TimeGuia1Buscar_PedTimer();
        guia->TimeGuia1Listar_RegTimer();
        guia->TimeAuto_Impressora1Timer(); // the printer is off: 100 stays pending on the old day
        fx->printing.requests.clear();
        QVERIFY(!rollover.check());

        fx->clock.set(at(after, 0, 0, 30));
        fx->printing.next = PrintOutcome::printed();
        QVERIFY(rollover.check());
        QCOMPARE(guia->DtGuia1RegPendentes, after);
        QCOMPARE(guia->DtGuia1RegImpressos2, after);
        QCOMPARE(guia->DtGuia1RegImpressos1, before.addDays(-3));

        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(200, fx->clock.now()));
        guia->TimeGuia1Buscar_PedTimer();
        QCOMPARE(entriesOf(200), 1);
        guia->TimeGuia1Listar_RegTimer();
        QVERIFY(guia->TimeAuto_Impressora1.isActive());
        guia->TimeAuto_Impressora1Timer();
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"200"});

        // Yesterday's entry is counted, with its day.
        QCOMPARE(guia->anteriores().count, 1);
        QCOMPARE(guia->anteriores().oldestDay, before);
        guia->DtGuia1RegPendentes = guia->anteriores().oldestDay; // what a click on the count does
        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(guia->pendentes().rowCount(), 1);
        QCOMPARE(guia->pendentes().text(0, "Registro"), QStringLiteral("100"));
    }

    // Nothing is lost at midnight: a sale settled after the day's last
    // search is queued by the first search of the new day, and entries
    // left pending at midnight print by themselves once today's are
    // through, oldest day first, each day in its own order, once each.
    void midnightLosesNothing()
    {
        const QDate before(2026, 3, 14);
        const QDate after = before.addDays(1);
        fx->clock.set(QDateTime(before, QTime(23, 59, 59, 500)));
        guia->DtGuia1RegPendentes = before;
        guia->CBoxGuia1PrintAuto = true;
        const qint64 old = fx->addEntry("1_1", 300, at(before.addDays(-2), 18, 0));
        const qint64 late1 = fx->addEntry("1_1", 301, at(before, 23, 59, 30));
        const qint64 late2 = fx->addEntry("1_1", 302, at(before, 23, 59, 40));
        for (qint64 document : {300, 301, 302})
            addDocument(document);
        guia->TimeGuia1Buscar_PedTimer(); // the day's last search
        DemoStore::addDocument(fx->conexao,
                               DemoStore::Document::settledSale(400, QDateTime(before, QTime(23, 59, 59, 900))));

        fx->clock.set(at(after, 0, 0, 2));
        guia->DtGuia1RegPendentes = after; // the window follows the new day
        guia->TimeGuia1Buscar_PedTimer();
        QCOMPARE(entriesOf(400), 1);
        for (int cycle = 0; cycle < 6; ++cycle) {
            guia->TimeGuia1Listar_RegTimer();
            if (guia->TimeAuto_Impressora1.isActive())
                guia->TimeAuto_Impressora1Timer();
        }
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"400", "300", "302", "301"}));
        for (qint64 entry : {old, late1, late2})
            QVERIFY(isPrinted(entry));
    }

    // The program ended (killed, power lost) after an entry's job row was
    // written and before its mark: the restart settles the row with the
    // PDF folder instead of printing blindly. A file written means paper:
    // marked, not printed again; no file means nothing came out: printed
    // again, with a notice; a mark that arrived means nothing to do.
    void restartSettlesWhatWasUnfinished_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("printedAgain");
        QTest::newRow("killed after the PDF was written") << QStringLiteral("pdf") << false;
        QTest::newRow("killed before the PDF was written") << QStringLiteral("none") << true;
        QTest::newRow("killed after the mark") << QStringLiteral("marked") << false;
    }
    void restartSettlesWhatWasUnfinished()
    {
        QFETCH(QString, before);
        QFETCH(bool, printedAgain);
        QTemporaryDir folder;
        fx->state.Impressora_Guia1 = QStringLiteral("PDF:") + folder.path();
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        guia->CBoxGuia1PrintAuto = true;
        const qint64 entry = fx->addEntry("1_1", 7, at(today, 9, 0));
        addDocument(7);
        const QString title = QStringLiteral("Guia 1 registro %1 (1_1 7)").arg(entry);
        {
            // What the run that ended left: the row, and maybe more.
            PrintJobs earlier(fx->conexao, 1);
            QVERIFY(earlier.begin({QString::number(entry), QStringLiteral("7"), QStringLiteral("1_1"), QStringLiteral("11")},
                                  fx->state.Impressora_Guia1, title)
                    > 0);
        }
        if (before == QLatin1String("pdf")) {
            QFile pdf(folder.filePath(fx->clock.now().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QLatin1Char('_')
                                      + fileStem(title) + QStringLiteral(".pdf")));
            QVERIFY(pdf.open(QIODevice::WriteOnly));
        } else if (before == QLatin1String("marked")) {
            fx->clock.advance(500);
            fx->exec(QStringLiteral("Update VX_Principal..VX_Bandeli_Registros Set Impresso = GetDate() Where Ordem = %1").arg(entry));
        }
        fx->clock.advance(60000);

        guia->TimeGuia1Listar_RegTimer();
        if (guia->TimeAuto_Impressora1.isActive())
            guia->TimeAuto_Impressora1Timer();

        QCOMPARE(fx->printing.requests.size(), printedAgain ? 1 : 0);
        QVERIFY(isPrinted(entry));
        QCOMPARE(fx->dialogs.notices.join(QLatin1Char('\n')).contains(QStringLiteral("será impresso de novo")), printedAgain);
        // Every row is finished; the one left over says what became of it.
        QCOMPARE(fx->count(QStringLiteral("VX_Principal..VX_Bandeli_Trabalhos"), QStringLiteral("Finalizado is null")), 0);
        QCOMPARE(fx->scalar(QStringLiteral("Select Estado From VX_Principal..VX_Bandeli_Trabalhos Where Titulo = '%1' "
                                           "and Ordem = (Select Min(Ordem) From VX_Principal..VX_Bandeli_Trabalhos)")
                                .arg(title))
                     .toString(),
                 printedAgain ? PrintJobs::stateLost : PrintJobs::stateCompleted);
    }

    // A backlog drains at the printer's speed: once a print went through,
    // the next pending entry starts at once, not at the next list tick. An
    // entry printed meanwhile elsewhere is passed over with a log line
    // only, and the next one is taken in the same tick.
    void backlogDrainsWithoutWaitingForTheListTick()
    {
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        guia->CBoxGuia1PrintAuto = true;
        const qint64 first = fx->addEntry("1_1", 1, at(today, 9, 0));
        const qint64 second = fx->addEntry("1_1", 2, at(today, 9, 1));
        const qint64 third = fx->addEntry("1_1", 3, at(today, 9, 2));
        for (qint64 document : {1, 2, 3})
            addDocument(document);
        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(guia->Ordem_Bandeli, QString::number(third));
        fx->exec(QStringLiteral("Update VX_Principal..VX_Bandeli_Registros Set Impresso = GetDate() Where Ordem = %1")
                     .arg(third)); // by queue 2, say, after the listing

        guia->TimeAuto_Impressora1Timer();
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"2"});
        QTRY_COMPARE(fx->printing.printedRegistros(), QStringList({"2", "1"}));
        QVERIFY2(fx->dialogs.notices.isEmpty(), qPrintable(fx->dialogs.notices.join(QLatin1Char('\n'))));
        QVERIFY(isPrinted(first));
        QVERIFY(isPrinted(second));
    }

    // A sale the search just queued prints at once while the automatic
    // print is on and the day is today, without waiting for the list tick
    // and the print timer.
    void searchThatQueuedASaleStartsItsPrint_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("printed");
        QTest::newRow("box ticked, today") << true << true << true;
        QTest::newRow("box not ticked") << false << true << false;
        QTest::newRow("another day chosen") << true << false << false;
    }
    void searchThatQueuedASaleStartsItsPrint()
    {
        QFETCH(bool, ticked);
        QFETCH(bool, today);
        QFETCH(bool, printed);
        const QDate day = today ? fx->clock.today() : fx->clock.today().addDays(-1);
        guia->DtGuia1RegPendentes = guia->DtGuia1RegImpressos1 = guia->DtGuia1RegImpressos2 = day;
        guia->CBoxGuia1PrintAuto = ticked;
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(700, at(day, 9, 0)));

        guia->TimeGuia1Buscar_PedTimer();
        QCOMPARE(entriesOf(700), 1);
        if (printed) {
            QTRY_COMPARE(fx->printing.printedRegistros(), QStringList{"700"});
            QVERIFY(isPrinted(fx->scalar("Select Ordem From VX_Principal..VX_Bandeli_Registros").toLongLong()));
        } else {
            QTest::qWait(20);
            QVERIFY(fx->printing.requests.isEmpty());
        }
        // Nothing new queued: nothing starts.
        guia->TimeGuia1Buscar_PedTimer();
        QTest::qWait(20);
        QCOMPARE(fx->printing.requests.size(), printed ? 1 : 0);
    }

    // A printer is stopped when the first of our jobs on it has waited
    // longer than the setting since its wait began: the jobs behind it
    // wait for it, and a job that moves starts its wait again.
    void stoppedPrinterIsTimedFromTheStartOfTheWait()
    {
        FakeSpooler spooler;
        Spooler::install(&spooler);
        const auto uninstall = qScopeGuard([] { Spooler::install(nullptr); });
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        const qint64 first = fx->addEntry("1_1", 1, at(today, 9, 1));
        const qint64 second = fx->addEntry("1_1", 2, at(today, 9, 0));
        for (qint64 document : {1, 2})
            addDocument(document);
        for (int id : {71, 72}) {
            PrintOutcome handed = PrintOutcome::printed();
            handed.jobId = id;
            handed.jobPrinter = QStringLiteral("Balcao");
            fx->printing.outcomes << handed;
        }
        const int limit = guia->jobs().stalledAfterSeconds;
        guia->TimeGuia1Listar_RegTimer();
        guia->DBGridGuia1PendentesDblClick(0);
        guia->DBGridGuia1PendentesDblClick(1); // the first is still listed while its job runs
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"1", "2"}));
        QCOMPARE(guia->jobs().unfinished(), 2);

        // The first job prints for a while, then completes; the second has
        // waited behind it all that time.
        fx->clock.advance(1000LL * (limit - 10));
        spooler.states[71] = Spooler::Job::State::Processing;
        guia->jobs().follow();
        fx->clock.advance(1000LL * (limit - 10));
        QVERIFY(!guia->jobs().stalled());
        spooler.states[71] = Spooler::Job::State::Completed;
        guia->jobs().follow();
        QVERIFY(isPrinted(first));
        QVERIFY(!guia->jobs().stalled());
        QVERIFY(!guia->statusLine().startsWith(QStringLiteral("Impressora")));

        // From now on the second waits for the printer itself.
        fx->clock.advance(1000LL * (limit - 1));
        guia->jobs().follow();
        QVERIFY(!guia->jobs().stalled());
        fx->clock.advance(2000);
        guia->jobs().follow();
        QVERIFY(guia->jobs().stalled());
        QCOMPARE(guia->jobs().stalled()->printer, QStringLiteral("Balcao"));
        QVERIFY2(guia->statusLine().startsWith(QStringLiteral("Impressora Balcao parada")), qPrintable(guia->statusLine()));
        QVERIFY(!isPrinted(second));
    }

    // Finished job rows older than the horizon are deleted once a day, so
    // the table stays small; unfinished rows and recent ones stay.
    void oldJobRowsArePurged()
    {
        const QDateTime now = fx->clock.now();
        const auto addRow = [&](const QString &titulo, const QVariant &finalizado) {
            DemoStore::insertRow(fx->conexao, QStringLiteral("VX_Principal..VX_Bandeli_Trabalhos"),
                                 {{QStringLiteral("Ordem_Bandeli"), 1}, {QStringLiteral("Guia"), 1},
                                  {QStringLiteral("Impressora"), QStringLiteral("Balcao")},
                                  {QStringLiteral("Titulo"), titulo}, {QStringLiteral("Enviado"), now.addDays(-10)},
                                  {QStringLiteral("Estado"), QStringLiteral("concluido")},
                                  {QStringLiteral("Estacao"), QStringLiteral("outra-estacao")},
                                  {QStringLiteral("Finalizado"), finalizado}});
        };
        addRow(QStringLiteral("finished long ago"), now.addDays(-(PrintJobs::reconcileHorizonDays + 1)));
        addRow(QStringLiteral("finished within the horizon"), now.addDays(-(PrintJobs::reconcileHorizonDays - 1)));
        addRow(QStringLiteral("never finished"), QVariant());
        const auto titles = [&] {
            const ResultSet rows = fx->rows(QStringLiteral("Select Titulo From VX_Principal..VX_Bandeli_Trabalhos Order by Ordem"));
            QStringList all;
            for (int row = 0; row < rows.rowCount(); ++row)
                all << rows.text(row, QStringLiteral("Titulo"));
            return all;
        };

        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(titles(), QStringList({"finished within the horizon", "never finished"}));
        // Once a day: a row that becomes old later in the day waits for
        // the next day.
        addRow(QStringLiteral("finished long ago, found later"), now.addDays(-10));
        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(titles().size(), 3);
        fx->clock.advance(1000LL * 24 * 3600);
        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(titles(), QStringList({"finished within the horizon", "never finished"}));
    }

    // Only paper marks an entry printed. What produced none leaves it
    // pending, shown with its reason; a printer fault is tried again at the
    // next cycle, a report fault after its back-off, and the entries
    // behind a held one go on.
    void printOutcomeDecidesTheMarking_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("codeCleared");
        QTest::addColumn<bool>("held");

        QTest::newRow("printed") << int(PrintOutcome::Printed) << true << false << false;
        QTest::newRow("report not found") << int(PrintOutcome::ReportNotFound) << false << false << true;
        QTest::newRow("failed") << int(PrintOutcome::Failed) << false << true << true;
        QTest::newRow("printer unavailable") << int(PrintOutcome::PrinterUnavailable) << false << true << false;
    }
    void printOutcomeDecidesTheMarking()
    {
        QFETCH(int, status);
        QFETCH(bool, marked);
        QFETCH(bool, codeCleared);
        QFETCH(bool, held);

        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        for (qint64 document : {1, 2})
            addDocument(document);
        guia->CBoxGuia1PrintAuto = true;
        const qint64 entry = fx->addEntry("1_1", 1, at(today, 10, 0));
        const qint64 behind = fx->addEntry("1_1", 2, at(today, 9, 0));
        fx->printing.outcomes = {{PrintOutcome::Status(status), QStringLiteral("modelo 12: defeituoso")}};

        guia->TimeGuia1Listar_RegTimer();
        guia->TimeAuto_Impressora1Timer();
        QCOMPARE(isPrinted(entry), marked);
        QCOMPARE(guia->Template_Tipo.isEmpty(), codeCleared);
        QCOMPARE(timerState(*guia), QStringLiteral("110"));
        QCOMPARE(fx->dialogs.notices.size(), marked ? 0 : 1);
        if (marked) {
            QVERIFY(guia->statusLine().isEmpty());
            return;
        }
        QVERIFY(fx->dialogs.notices.first().contains("modelo 12: defeituoso"));
        QVERIFY2(fx->dialogs.notices.first().startsWith(QStringLiteral("O registro %1 (1_1 1) não foi impresso").arg(entry)),
                 qPrintable(fx->dialogs.notices.first()));
        QCOMPARE(guia->pendentes().text(0, "Falha"), QStringLiteral("modelo 12: defeituoso"));
        QCOMPARE(guia->pendentes().text(1, "Falha"), QString());
        QCOMPARE(guia->statusLine(), QStringLiteral("Sem impressão: modelo 12: defeituoso (2 documentos aguardando)"));

        // Next cycle: the printer is tried again with the same entry; a
        // held entry lets the one behind it print.
        guia->TimeGuia1Listar_RegTimer();
        QVERIFY(guia->TimeAuto_Impressora1.isActive());
        guia->TimeAuto_Impressora1Timer();
        QCOMPARE(fx->printing.requests.last().ordemRegistro, held ? QStringLiteral("2") : QStringLiteral("1"));
        QCOMPARE(isPrinted(held ? behind : entry), true);
        QVERIFY(!isPrinted(held ? entry : behind));
        QVERIFY(guia->statusLine().isEmpty());
        if (!held)
            return;

        // Only the held entry is left: nothing to print until its back-off
        // ends, then it is tried again.
        guia->TimeGuia1Listar_RegTimer();
        QVERIFY(!guia->TimeAuto_Impressora1.isActive());
        fx->clock.advance(1000LL * PrintFailures::backoffSeconds);
        guia->TimeGuia1Listar_RegTimer();
        QVERIFY(guia->TimeAuto_Impressora1.isActive());
        guia->TimeAuto_Impressora1Timer();
        QVERIFY(isPrinted(entry));
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"1", "2", "1"}));
    }

    // What the automatic print prints is read again when it starts: an
    // entry printed since the list tick is not printed twice.
    void printsOnlyWhatIsStillPending_data()
    {
        QTest::addColumn<bool>("byDoubleClick");
        QTest::newRow("automatic print after a pending double-click") << true;
        QTest::newRow("pending double-click after the automatic print") << false;
    }
    void printsOnlyWhatIsStillPending()
    {
        QFETCH(bool, byDoubleClick);
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        guia->CBoxGuia1PrintAuto = true;
        const qint64 entry = fx->addEntry("1_1", 1, at(today, 10, 0));
        addDocument(1);
        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(guia->Ordem_Bandeli, QString::number(entry));

        if (byDoubleClick) {
            // The row is printed by a double-click before the print tick.
            guia->DBGridGuia1PendentesDblClick(0);
            guia->TimeAuto_Impressora1Timer();
        } else {
            // The print tick comes while the question of a double-click on
            // the same row is open; then Yes.
            fx->dialogs.duringQuestion = [&] { guia->TimeAuto_Impressora1Timer(); };
            guia->DBGridGuia1PendentesDblClick(0);
        }

        QCOMPARE(fx->printing.printedRegistros(), QStringList{"1"});
        QVERIFY(isPrinted(entry));
        QVERIFY(guia->pendentes().isEmpty());
        QCOMPARE(timerState(*guia), QStringLiteral("110"));
        if (!byDoubleClick) {
            QCOMPARE(fx->dialogs.notices.size(), 1);
            QVERIFY2(fx->dialogs.notices.first().contains(QStringLiteral("já foi impresso em ")), qPrintable(fx->dialogs.notices.first()));
        }
    }

    // The mark fails once after a print that worked: the entry is not
    // printed again; its mark is written at the next tick, before
    // anything else of the queue prints.
    void failedMarkIsRetriedNotReprinted()
    {
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        guia->CBoxGuia1PrintAuto = true;
        const qint64 entry = fx->addEntry("1_1", 1, at(today, 10, 0));
        const qint64 next = fx->addEntry("1_1", 2, at(today, 9, 0));
        addDocument(1);
        addDocument(2);
        guia->TimeGuia1Listar_RegTimer();
        fx->faults = {Faults::FailStatement, "Set Impresso", 1};

        guarded([&] { guia->TimeAuto_Impressora1Timer(); });
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"1"});
        QVERIFY(!isPrinted(entry));
        QCOMPARE(guia->unmarked().ordens(), QStringList{QString::number(entry)});
        QCOMPARE(fx->dialogs.messages, QStringList{"Injected failure"});
        QVERIFY(fx->dialogs.notices.last().contains(QStringLiteral("não será impresso de novo")));
        QCOMPARE(timerState(*guia), QStringLiteral("110"));

        guia->TimeGuia1Listar_RegTimer();
        QVERIFY(isPrinted(entry));
        QVERIFY(guia->unmarked().isEmpty());
        QCOMPARE(guia->Ordem_Bandeli, QString::number(next));
        guia->TimeAuto_Impressora1Timer();
        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"1", "2"}));
        QVERIFY(isPrinted(next));
    }

    // However a print fails, the store hears of it once: a new cause with
    // what happens next, the same cause again and a failed reprint briefly.
    // (The report engine once added a notice of its own to each.)
    void eachFailedPrintGivesOneNotice()
    {
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        for (qint64 document : {1, 2})
            addDocument(document);
        guia->DtGuia1RegImpressos1 = guia->DtGuia1RegImpressos2 = today;
        guia->CBoxGuia1PrintAuto = true;
        const qint64 entry = fx->addEntry("1_1", 1, at(today, 10, 0));
        const qint64 printed = fx->addEntry("1_1", 2, at(today, 8, 0), at(today, 8, 30));
        fx->printing.next = {PrintOutcome::PrinterUnavailable, QStringLiteral("a impressora \"P1\" não está instalada")};

        guia->TimeGuia1Listar_RegTimer();
        guia->TimeAuto_Impressora1Timer();
        QCOMPARE(fx->dialogs.notices.size(), 1);
        QVERIFY2(fx->dialogs.notices.last().startsWith(QStringLiteral("O registro %1 (1_1 1) não foi impresso").arg(entry)),
                 qPrintable(fx->dialogs.notices.last()));

        guia->TimeGuia1Listar_RegTimer();
        guia->TimeAuto_Impressora1Timer();
        QCOMPARE(fx->printing.requests.size(), 2);
        QCOMPARE(fx->dialogs.notices.size(), 2);
        QCOMPARE(fx->dialogs.notices.last(),
                 QStringLiteral("Não foi possível imprimir Guia 1 registro %1 (1_1 1): a impressora \"P1\" não está instalada")
                     .arg(entry));

        guia->DBGridGuia1ImpressosDblClick(0);
        QCOMPARE(fx->printing.requests.size(), 3);
        QCOMPARE(fx->printing.requests.last().ordemRegistro, QStringLiteral("2"));
        QCOMPARE(fx->dialogs.notices.size(), 3);
        QVERIFY2(fx->dialogs.notices.last().startsWith(QStringLiteral("Não foi possível imprimir Guia 1 registro %1").arg(printed)),
                 qPrintable(fx->dialogs.notices.last()));
    }

    // While the mark still fails, nothing else of the queue prints.
    void unmarkedEntryHoldsTheQueuesPrints()
    {
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = today;
        guia->DtGuia1RegImpressos1 = guia->DtGuia1RegImpressos2 = today;
        guia->CBoxGuia1PrintAuto = true;
        const qint64 entry = fx->addEntry("1_1", 1, at(today, 10, 0));
        fx->addEntry("1_1", 2, at(today, 9, 0));
        fx->addEntry("1_1", 3, at(today, 8, 0), at(today, 8, 30));
        for (qint64 registro : {1, 2, 3})
            addDocument(registro);
        guia->TimeGuia1Listar_RegTimer();
        fx->faults = {Faults::FailStatement, "Set Impresso", 4};

        guarded([&] { guia->TimeAuto_Impressora1Timer(); });
        guarded([&] { guia->DBGridGuia1PendentesDblClick(1); });
        guarded([&] { guia->DBGridGuia1ImpressosDblClick(0); });
        guarded([&] { guia->TimeGuia1Listar_RegTimer(); });
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"1"});
        QCOMPARE(fx->dialogs.messages.size(), 4);
        QCOMPARE(timerState(*guia), QStringLiteral("110"));

        guia->TimeGuia1Listar_RegTimer();
        QVERIFY(isPrinted(entry));
        guia->TimeAuto_Impressora1Timer();
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"1", "2"}));
    }

    // A console of branch 2 takes its branch's settled sales only, writes
    // the branch into the entries, and lists and prints those alone.
    void consoleOfBranchTwoTakesItsOwnSalesOnly()
    {
        fx->state.Filial = 2;
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = guia->DtGuia1RegImpressos1 = guia->DtGuia1RegImpressos2 = today;
        guia->CBoxGuia1PrintAuto = true;
        for (int filial : {1, 2}) {
            DemoStore::Document sale = DemoStore::Document::settledSale(100 + filial, at(today, 9, filial));
            sale.Ordem_Filial = filial;
            DemoStore::addDocument(fx->conexao, sale);
        }
        fx->addEntry("1_1", 101, at(today, 9, 30)); // branch 1's, queued by its own console

        guia->TimeGuia1Buscar_PedTimer();
        QCOMPARE(entriesOf(101), 1);
        QCOMPARE(entriesOf(102), 1);
        QCOMPARE(fx->scalar("Select Ordem_Filial From VX_Principal..VX_Bandeli_Registros Where Ordem_Registro = 102").toInt(), 2);

        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(guia->pendentes().rowCount(), 1);
        guia->TimeAuto_Impressora1Timer();
        guia->TimeGuia1Listar_RegTimer();
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"102"});
        QCOMPARE(guia->impressos().rowCount(), 1);
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros", "Ordem_Registro = 101 and Impresso is null"), 1);
    }

    // Printers by branch: without the column branch 1 reads them as it
    // always did and another branch has none (and says so); with it each
    // branch reads its own rows.
    void printersOfEachBranch_data()
    {
        QTest::addColumn<bool>("column");
        QTest::addColumn<int>("filial");
        QTest::addColumn<QString>("guia1");
        QTest::addColumn<bool>("problem");
        QTest::newRow("no column, branch 1") << false << 1 << "Balcao" << false;
        QTest::newRow("no column, branch 2") << false << 2 << "" << true;
        QTest::newRow("column, branch 1") << true << 1 << "Balcao" << false;
        QTest::newRow("column, branch 2") << true << 2 << "Shopping" << false;
        QTest::newRow("column, branch 3 without printers") << true << 3 << "" << false;
    }
    void printersOfEachBranch()
    {
        QFETCH(bool, column);
        QFETCH(int, filial);
        QFETCH(QString, guia1);
        QFETCH(bool, problem);
        // The fixture's table has the column; a store from before it did not.
        fx->exec("Drop Table VX_Principal..VX_Bandeli_Impressoras");
        fx->exec(column ? "Create Table VX_Principal..VX_Bandeli_Impressoras (Guia int not null, Impressora varchar(255) "
                          "null, Ordem_Filial int not null default (1))"
                        : "Create Table VX_Principal..VX_Bandeli_Impressoras (Guia int not null, Impressora varchar(255) null)");
        if (column) {
            DemoStore::addPrinter(fx->conexao, 1, "Shopping", 2);
            DemoStore::addPrinter(fx->conexao, 2, "Shopping Expedicao", 2);
        }
        DemoStore::addPrinter(fx->conexao, 1, "Balcao");
        fx->state.Filial = filial;

        const QString said = Carregar_Impressora(fx->conexao, fx->state);
        QCOMPARE(fx->state.Impressora_Guia1, guia1);
        QCOMPARE(!said.isEmpty(), problem);
        if (problem)
            QVERIFY2(said.contains("Ordem_Filial") && said.contains("filial 2"), qPrintable(said));
    }

    // Between searches a look at the day's settlements starts the search
    // as soon as a sale is settled. A look that sees nothing new starts
    // nothing; one that fails is silent (the search reports errors) and the
    // look after it only records; no look while the search is off.
    void lookBetweenSearchesStartsTheSearch()
    {
        const QDate today = fx->clock.today();
        guia->DtGuia1RegPendentes = guia->DtGuia1RegImpressos1 = guia->DtGuia1RegImpressos2 = today;
        guia->start();
        SearchProbe &probe = guia->probe();
        probe.look(); // the first look records
        probe.look();
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros"), 0);

        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(700, at(today, 9, 0)));
        probe.look();
        QCOMPARE(entriesOf(700), 1);

        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(701, at(today, 9, 5)));
        fx->faults = {Faults::FailStatement, "Liquidadas", 1};
        probe.look();
        probe.look();
        QCOMPARE(entriesOf(701), 0);
        QVERIFY(fx->dialogs.messages.isEmpty());
        QVERIFY(fx->dialogs.lasting.isEmpty());

        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(702, at(today, 9, 10)));
        guia->TimeGuia1Buscar_Ped.stop();
        const qint64 looks = probe.looks();
        probe.look();
        QCOMPARE(probe.looks(), looks);
        QCOMPARE(entriesOf(702), 0);
    }

    void printersOfTheQueues()
    {
        DemoStore::addPrinter(fx->conexao, 1, "Primeira");
        DemoStore::addPrinter(fx->conexao, 1, "Segunda");
        fx->state.Impressora_Guia2 = "left over";

        Carregar_Impressora(fx->conexao, fx->state);
        QCOMPARE(fx->state.Impressora_Guia1, QStringLiteral("Primeira"));
        QCOMPARE(fx->state.Impressora_Guia2, QString());
    }
};

QTEST_GUILESS_MAIN(TestGuia1)
#include "tst_guia1.moc"
