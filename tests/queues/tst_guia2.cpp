/*
 * Qt Test suite for Guia2, the second print queue. Its search tick copies qualifying open orders
 * from the movement table into the registry tables, along with their lines. Its print-run tick
 * sends queued entries to the printing service and stamps them. Its list tick refreshes the
 * printed grid and retries earlier failures. Each test gets a fresh QueueFixture (connection,
 * controllable clock, fake printing, dialogs, pause and fault injection) and a Guia2 bound to it,
 * then calls the timer slots by hand. Assertions check both Guia2's state and the rows it wrote.
 * Several tests also run a Guia1 on the same fixture, to check that the two queues share the
 * registry tables without taking each other's work.
 */
#include "QueueFixture.h"
#include "queue/Guia1.h"
#include "queue/Guia2.h"
#include "util/ErrorNotices.h"
#include "util/HandlerGuard.h"

#include <QtTest>

#include <memory>

namespace {
// Builds a date-time on the given day at hour:minute with zero seconds; at(today, 0, 0) is the
// midnight that starts today, which tests use as a creation time so an order counts as created on
// the window's day.
QDateTime at(const QDate &day, int hour, int minute) { return QDateTime(day, QTime(hour, minute)); }

using State = Guia2::State;
}

// Every field is rebuilt by init() and torn down by cleanup(), so no test sees another's rows,
// faults or timers.
class TestGuia2 : public QObject {
    Q_OBJECT

    std::unique_ptr<QueueFixture> fx;
    // Built from fx's connection, state and printing, so cleanup() resets it before fx.
    std::unique_ptr<Guia2> guia;
    // The fixture clock's date at init; the date fields of guia are set to it, and tests that move
    // the clock past midnight move them by hand.
    QDate today;

    // An open order created today at 08:00 and last changed `minutesAgo`
    // before now (the time the queue stamps entries with).
    void addOrder(qint64 ordem, int minutesAgo = 60)
    {
        // Creation at today's midnight keeps the order inside the search's day; ordersNeverQueued
        // shows an order created the day before is never taken.
        DemoStore::Document order = DemoStore::Document::openOrder(ordem, at(today, 0, 0));
        // Places the change time minutesAgo minutes before the fixed clock. For example, 60 gives
        // one hour earlier. A negative value puts it in the future, as
        // searchTakesItsLimitAndEachOrderOnce does with -60.
        order.Data_Alteracao = fx->clock.now().addSecs(-60 * minutesAgo);
        DemoStore::addDocument(fx->conexao, order);
    }
    // Changed now: after the entry's last stamp and before its next one.
    void changeOrder(qint64 ordem)
    {
        // The one-second steps on both sides keep the new Data_Alteracao from equalling the
        // entry's current stamp or the one the next search writes, since the clock does not move
        // by itself.
        fx->clock.advance(1000);
        // Sets the change time of every Movimento row with that Ordem, written as a SQL literal of
        // the current fake time.
        fx->exec(QStringLiteral("Update M7_Real..Movimento Set Data_Alteracao = %1 Where Ordem = %2")
                     .arg(DemoStore::literal(fx->clock.now()))
                     .arg(ordem));
        fx->clock.advance(1000);
    }
    // Defaults give a live line last changed by employee 1; excluida 1 marks it deleted, and a
    // null funcionario (QVariant()) is also left out by the search, as
    // newOrderIsQueuedWithItsLinesAndPrinted shows.
    void addLine(qint64 ordem, qint64 movimento, int numero, int excluida = 0, const QVariant &funcionario = 1)
    {
        DemoStore::Line line;
        line.Ordem = ordem;
        line.Ordem_Movimento = movimento;
        line.Numero_Linha = numero;
        line.Linha_Excluida = excluida;
        line.Ordem_Funcionario_Alteracao = funcionario;
        DemoStore::addLine(fx->conexao, line);
    }
    // The recorded lines of an entry in the order they were recorded.
    QStringList recordedLines(const QString &ordemBandeli, const QString &where = QString())
    {
        // Sorting on the line table's own Ordem gives recording order; `where` is appended
        // verbatim, e.g. "and Impresso is null" keeps only the lines not yet stamped.
        const ResultSet rows = fx->rows(QStringLiteral("Select Ordem_Movimento_Prod_Serv From VX_Principal..VX_Bandeli_Registros_Produtos "
                                                       "Where Ordem_Bandeli = %1 %2 Order by Ordem")
                                            .arg(ordemBandeli, where));
        QStringList lines;
        for (int row = 0; row < rows.rowCount(); ++row)
            lines << rows.text(row, "Ordem_Movimento_Prod_Serv");
        return lines;
    }
    QVariant entryValue(const QString &column, const QString &ordem)
    {
        // Tests read Impresso and Gerada through this and treat an invalid result as a column that
        // was never stamped.
        return fx->scalar(QStringLiteral("Select %1 From VX_Principal..VX_Bandeli_Registros Where Ordem = %2").arg(column, ordem));
    }
    // Counts the entries of both queues, since they share one registry table.
    int entries() { return fx->count("VX_Principal..VX_Bandeli_Registros"); }
    // One cycle as the timers run it: search, then the print run if the
    // search started it.
    void cycle()
    {
        // The search may start the print-run timer; calling the print tick only when it did
        // mirrors what the real timers would run, without waiting for them.
        guia->TimeGuia2Buscar_PedTimer();
        if (guia->TimeAuto_Impressora2.isActive())
            guia->TimeAuto_Impressora2Timer();
    }

private slots:
    void init()
    {
        // A fresh fixture per test, so data, faults, dialog answers and pause counts start empty.
        fx = std::make_unique<QueueFixture>();
        today = fx->clock.today();
        guia = std::make_unique<Guia2>(fx->conexao, fx->state, fx->printing);
        // The three date fields bound the pending and printed listings;
        // orderOfTheLastInstantBeforeMidnightIsPrintedOnce moves the pending one to follow a new
        // day.
        guia->DtGuia2RegPendentes = today;
        guia->DtGuia2RegImpressos1 = today;
        guia->DtGuia2RegImpressos2 = today;
        // start() comes after the dates are set; failedPrintIsRetriedAfterARestart repeats this
        // exact sequence for the replacement instance.
        guia->start();
    }
    void cleanup()
    {
        guia.reset();
        fx.reset();
    }

    // A print that produced no paper is remembered in the job table: after
    // a restart the entry is retried like any printer fault, not forgotten
    // until its order changes.
    void failedPrintIsRetriedAfterARestart()
    {
        // The first print reports Failed, so the entry keeps a null Impresso.
        addOrder(100);
        fx->printing.next = {PrintOutcome::Failed, QStringLiteral("o modelo não carregou")};
        cycle();
        const QString ordem = guia->Ordem_Bandeli;
        QVERIFY(!entryValue("Impresso", ordem).isValid());

        fx->printing.next = PrintOutcome::printed();
        // A new Guia2 on the same connection stands in for a restart: the failure must come back
        // from the database, not from the old object's memory.
        guia = std::make_unique<Guia2>(fx->conexao, fx->state, fx->printing);
        guia->DtGuia2RegPendentes = guia->DtGuia2RegImpressos1 = guia->DtGuia2RegImpressos2 = today;
        guia->start();
        // The list tick reloads the failure for this entry and starts the print-run timer, so the
        // retry needs no new search.
        guia->TimeGuia2Listar_RegTimer();
        QVERIFY(guia->failures().find(ordem));
        QVERIFY(guia->TimeAuto_Impressora2.isActive());
        guia->TimeAuto_Impressora2Timer();
        QVERIFY(entryValue("Impresso", ordem).isValid());
        // The fake printer records every request whatever its outcome, so "100" appears twice: the
        // failed attempt and the one that printed.
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"100", "100"}));
    }

    // An order created in the last instant of a day, after that day's
    // last search, is queued by the first search of the next day and
    // printed once.
    void orderOfTheLastInstantBeforeMidnightIsPrintedOnce()
    {
        const QDate day = today;
        // Half a second before midnight; the search here runs before the order exists.
        fx->clock.set(QDateTime(day, QTime(23, 59, 59, 500)));
        guia->TimeGuia2Buscar_PedTimer(); // the day's last search finds nothing
        // Created at 23:59:59.900, after the day's last search but still on the old day.
        DemoStore::addDocument(fx->conexao, DemoStore::Document::openOrder(300, QDateTime(day, QTime(23, 59, 59, 900))));

        // Two seconds into the next day, with the pending window moved to it.
        fx->clock.set(QDateTime(day.addDays(1), QTime(0, 0, 2)));
        guia->DtGuia2RegPendentes = day.addDays(1); // the window follows the new day
        cycle();
        // The second cycle checks the first did not leave the order to be found and printed again.
        cycle();
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"300"});
        // One entry and one print: the order crossed midnight without being lost or duplicated.
        QCOMPARE(entries(), 1);
    }

    void newOrderIsQueuedWithItsLinesAndPrinted()
    {
        addOrder(100);
        // The operator becomes the entry's Ordem_Usuario (5), checked below.
        fx->exec("Update M7_Real..Movimento Set Ordem_Operador = 5 Where Ordem = 100");
        addLine(1003, 100, 3);
        addLine(1001, 100, 1);
        addLine(1004, 100, 4, 1);              // deleted
        addLine(1002, 100, 2, 0, QVariant());  // nobody changed it last
        addLine(1005, 100, 5);
        addLine(2001, 200, 1);                 // another document

        // One search writes the entry, then pauses once for 3000 ms in total before the print run.
        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(guia->state(), State::WaitingToPrint);
        QCOMPARE(fx->pause.calls, 1);
        QCOMPARE(fx->pause.total, 3000);
        QCOMPARE(entries(), 1);
        const QString ordem = guia->Ordem_Bandeli;
        const ResultSet entry = fx->rows("Select * From VX_Principal..VX_Bandeli_Registros");
        QCOMPARE(entry.text(0, "Ordem"), ordem);
        QCOMPARE(entry.text(0, "Guia"), QStringLiteral("2"));
        QCOMPARE(entry.text(0, "Ordem_Filial"), QStringLiteral("1"));
        QCOMPARE(entry.text(0, "Template_Tipo"), QStringLiteral("1_2"));
        QCOMPARE(entry.text(0, "Ordem_Usuario"), QStringLiteral("5"));
        QCOMPARE(entry.text(0, "Ordem_Registro"), QStringLiteral("100"));
        QCOMPARE(entry.text(0, "Quantidade"), QStringLiteral("1"));
        QCOMPARE(entry.text(0, "Versao"), QStringLiteral("1.1.0.0"));
        // The fake clock does not move on its own, so the entry's Gerada equals now exactly.
        QCOMPARE(entry.value(0, "Gerada").toDateTime(), fx->clock.now());
        // Lines are recorded in Numero_Linha order (1, 3, 5) though inserted as 3 first. 1004 is
        // deleted, 1002 has no last employee and 2001 belongs to document 200, so none of these is
        // recorded.
        QCOMPARE(recordedLines(ordem), QStringList({"1001", "1003", "1005"}));

        // The print uses item "12" and queue 2's printer "Expedicao", not as a reprint. It stamps
        // the entry and every recorded line.
        guia->TimeAuto_Impressora2Timer();
        QCOMPARE(guia->state(), State::Searching);
        QCOMPARE(fx->printing.requests.size(), 1);
        const PrintRequest &request = fx->printing.requests.first();
        QCOMPARE(request.itemId, QStringLiteral("12"));
        QCOMPARE(request.ordemRegistro, QStringLiteral("100"));
        QCOMPARE(request.printer, QStringLiteral("Expedicao"));
        QVERIFY(!request.reimpressao);
        QVERIFY(entryValue("Impresso", ordem).isValid());
        QCOMPARE(recordedLines(ordem, "and Impresso is null"), QStringList());

        // A printed order that has not changed since gives nothing to do, and no second entry.
        guia->TimeGuia2Buscar_PedTimer(); // printed and unchanged: nothing to do
        QCOMPARE(guia->state(), State::Searching);
        QCOMPARE(entries(), 1);
    }

    // A console of branch 2 queues and prints its branch's orders only.
    void consoleOfBranchTwoTakesItsOwnOrdersOnly()
    {
        // The branch is on the shared state, so it applies to this Guia2 at once.
        fx->state.Filial = 2;
        addOrder(100);
        addOrder(200);
        // Only order 200 belongs to branch 2; order 100 stays on the default branch.
        fx->exec("Update M7_Real..Movimento Set Ordem_Filial = 2 Where Ordem = 200");

        cycle();
        cycle();
        QCOMPARE(entries(), 1);
        // The entry carries the console's branch, not the default 1.
        QCOMPARE(fx->scalar("Select Ordem_Filial From VX_Principal..VX_Bandeli_Registros Where Ordem_Registro = 200").toInt(), 2);
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"200"});
        guia->TimeGuia2Listar_RegTimer();
        // The printed list also shows only branch 2's entry.
        QCOMPARE(guia->impressos().rowCount(), 1);
    }

    void changedOrderIsRequeuedOnItsEntry()
    {
        addOrder(100);
        addLine(1001, 100, 1);
        // The first cycle queues and prints the order with its one line.
        cycle();
        const QString ordem = guia->Ordem_Bandeli;
        const QDateTime firstStamp = entryValue("Gerada", ordem).toDateTime();
        // Gives every recorded line an old, non-null stamp, so each counts as printed before the
        // order changes.
        fx->exec(QStringLiteral("Update VX_Principal..VX_Bandeli_Registros_Produtos Set Impresso = %1")
                     .arg(DemoStore::literal(QDateTime(QDate(2000, 1, 1), QTime(0, 0)))));

        changeOrder(100);
        addLine(1002, 100, 2);
        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(guia->Ordem_Bandeli, ordem);
        QCOMPARE(entries(), 1);
        QVERIFY(entryValue("Gerada", ordem).toDateTime() > firstStamp);
        QCOMPARE(recordedLines(ordem), QStringList({"1001", "1002"}));
        QCOMPARE(recordedLines(ordem, "and Impresso is null"), QStringList({"1002"}));

        // Printing the reused entry is the second request overall, and it restamps every line with
        // today's date, including 1001's old stamp.
        guia->TimeAuto_Impressora2Timer();
        QCOMPARE(fx->printing.requests.size(), 2);
        const ResultSet stamps = fx->rows("Select Impresso From VX_Principal..VX_Bandeli_Registros_Produtos");
        for (int row = 0; row < stamps.rowCount(); ++row)
            QVERIFY(stamps.value(row, "Impresso").toDateTime().date() == today);
    }

    // One search queues every order it finds and pauses once; the print
    // run then prints them all, changed longest ago first, one after
    // another, without waiting for the next search. Each is read again
    // right before it prints: one printed meanwhile (by queue 1) is passed
    // over with a log line only.
    void printRunPrintsEveryOrderTheSearchFound_data()
    {
        QTest::addColumn<QStringList>("printedMeanwhile");
        QTest::addColumn<QStringList>("printed");

        // Rows list which registros queue 1 stamps between the search and the print run, and what
        // queue 2 then prints. Changes 30, 20 and 10 minutes ago give the order 300, 200, 100.
        QTest::newRow("none printed meanwhile") << QStringList() << QStringList({"300", "200", "100"});
        QTest::newRow("the first") << QStringList{"300"} << QStringList({"200", "100"});
        QTest::newRow("the one in the middle") << QStringList{"200"} << QStringList({"300", "100"});
        QTest::newRow("the last") << QStringList{"100"} << QStringList({"300", "200"});
        QTest::newRow("all of them") << QStringList({"100", "200", "300"}) << QStringList();
    }
    void printRunPrintsEveryOrderTheSearchFound()
    {
        QFETCH(QStringList, printedMeanwhile);
        QFETCH(QStringList, printed);
        addOrder(100, 10);
        addOrder(200, 20);
        addOrder(300, 30);
        // Only order 200 has a line, used below to check whether queue 2's print stamped lines.
        addLine(2001, 200, 1);

        // One search queues all three entries and pauses once, leaving them in foundEntries.
        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(entries(), 3);
        QCOMPARE(fx->pause.calls, 1);
        QCOMPARE(guia->state(), State::WaitingToPrint);
        QCOMPARE(guia->foundEntries().size(), 3);
        // Stamping the entry directly has the same effect as queue 1 printing it in the meantime.
        for (const QString &registro : printedMeanwhile)
            fx->exec(QStringLiteral("Update VX_Principal..VX_Bandeli_Registros Set Impresso = GetDate() "
                                    "Where Ordem_Registro = %1")
                         .arg(registro));

        // The run may go on after this call returns, so the QTRY macros poll while processing
        // events until it finishes.
        guia->TimeAuto_Impressora2Timer();
        QTRY_COMPARE(fx->printing.printedRegistros(), printed);
        QTRY_COMPARE(guia->state(), State::Searching);
        QVERIFY(guia->foundEntries().isEmpty());
        // Nothing is left unstamped, whether queue 2 printed it or it was stamped in the meantime.
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros", "Impresso is null"), 0);
        // Queue 2's print stamps the lines too (queue 1's stamps the entry).
        QCOMPARE(recordedLines(fx->scalar("Select Ordem From VX_Principal..VX_Bandeli_Registros Where Ordem_Registro = 200").toString(),
                               "and Impresso is null")
                     .isEmpty(),
                 printed.contains("200"));
        // Skipping an entry that was already stamped raises no notice.
        QVERIFY2(fx->dialogs.notices.isEmpty(), qPrintable(fx->dialogs.notices.join(QLatin1Char('\n'))));
        // Nothing was left for another search.
        cycle();
        // The extra cycle finds nothing new: same prints, still three entries.
        QCOMPARE(fx->printing.printedRegistros(), printed);
        QCOMPARE(entries(), 3);
    }

    // The printer cannot take the second order: it stays first in line and
    // the third waits behind it; the search stays off until both printed.
    void printerFaultKeepsTheFoundOrdersInLine()
    {
        addOrder(100, 10);
        addOrder(200, 20);
        addOrder(300, 30);
        // The first request prints and the second hits an unavailable printer with reason
        // "desligada"; the assertions below expect the requests after that to print.
        fx->printing.outcomes = {PrintOutcome::printed(), {PrintOutcome::PrinterUnavailable, QStringLiteral("desligada")}};

        guia->TimeGuia2Buscar_PedTimer();
        guia->TimeAuto_Impressora2Timer();
        // 200 appears once as the failed attempt, and the run stops there instead of going on to
        // 100.
        QTRY_COMPARE(fx->printing.printedRegistros(), QStringList({"300", "200"}));
        QCOMPARE(guia->state(), State::WaitingToPrint);
        QCOMPARE(guia->foundEntries().size(), 2);
        // 200 keeps first place with its template type; 100 waits behind it.
        QCOMPARE(guia->foundEntries().first().registro, QStringLiteral("200"));
        QCOMPARE(guia->foundEntries().first().templateTipo, QStringLiteral("1_2"));
        // The status line gives the printer's reason and counts both waiting documents.
        QCOMPARE(guia->statusLine(), QStringLiteral("Sem impressão: desligada (2 documentos aguardando)"));

        guia->TimeAuto_Impressora2Timer();
        // The next tick retries 200, then prints 100, and only then does the search resume.
        QTRY_COMPARE(fx->printing.printedRegistros(), QStringList({"300", "200", "200", "100"}));
        QTRY_COMPARE(guia->state(), State::Searching);
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros", "Impresso is null"), 0);
    }

    // A search takes at most ordersPerSearch orders; the next one takes the
    // rest. An order changed "after" the server's clock is found again at
    // once, yet queued once per search.
    void searchTakesItsLimitAndEachOrderOnce()
    {
        // Adds ordersPerSearch + 1 orders: 1000 changed 100 minutes ago, each next one a minute
        // later. If the limit were N, the first search would take 1000 to 1000+N-1, and the second
        // 1000+N plus order 100.
        for (int i = 0; i <= Guia2::ordersPerSearch; ++i)
            addOrder(1000 + i, 100 - i);
        // Changed an hour in the future, so every stamp is earlier than its change and every
        // search can find it.
        addOrder(100, -60);
        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(guia->foundEntries().size(), Guia2::ordersPerSearch);
        QCOMPARE(entries(), Guia2::ordersPerSearch);
        // The oldest change comes first.
        QCOMPARE(guia->foundEntries().first().registro, QStringLiteral("1000"));

        guia->TimeAuto_Impressora2Timer();
        QTRY_COMPARE(fx->printing.requests.size(), Guia2::ordersPerSearch);
        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(guia->foundEntries().size(), 2);
        // Order 100, newest by change time, is taken only in the second search, after the leftover
        // order.
        QCOMPARE(guia->foundEntries().last().registro, QStringLiteral("100"));
        guia->TimeAuto_Impressora2Timer();
        QTRY_COMPARE(fx->printing.requests.size(), Guia2::ordersPerSearch + 2);
        // Though it stays "changed" after being stamped, order 100 prints once in these two
        // cycles.
        QCOMPARE(fx->printing.printedRegistros().count("100"), 1);
    }

    void orderWithoutLinesIsQueuedAndPrinted()
    {
        addOrder(100);
        cycle();
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"100"});
        QVERIFY(entryValue("Impresso", guia->Ordem_Bandeli).isValid());
        // An order with no lines is still queued and printed; it just records no line rows.
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros_Produtos"), 0);
    }

    void entryWithoutStampIsRestamped()
    {
        addOrder(100);
        // A queue 2 entry for order 100 that was never given a Gerada.
        const qint64 existing = fx->addEntry("1_2", 100, QVariant());
        guia->TimeGuia2Buscar_PedTimer();
        // The search reuses that entry instead of inserting one, then stamps Gerada.
        QCOMPARE(guia->Ordem_Bandeli, QString::number(existing));
        QCOMPARE(entries(), 1);
        QVERIFY(entryValue("Gerada", guia->Ordem_Bandeli).isValid());
    }

    void ordersNeverQueued_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");

        // Each row changes one column of the order so that it breaks one rule the search applies;
        // in every case nothing is queued.
        QTest::newRow("other operation code") << "Tipo_Operacao" << QVariant("DEV");
        QTest::newRow("other branch") << "Ordem_Filial" << QVariant(2);
        QTest::newRow("through stock settlement") << "Data_Passou_Efetivacao_Estoque" << QVariant(QueueFixture::startTime());
        QTest::newRow("created the day before") << "Data_Criacao" << QVariant(QueueFixture::startTime().addDays(-1));
        QTest::newRow("financially undone") << "Desefetivado_Financeiro" << QVariant(1);
        QTest::newRow("stock undone") << "Desefetivado_Estoque" << QVariant(1);
        QTest::newRow("salesperson missing") << "Ordem_Vendedor1" << QVariant(99);
        QTest::newRow("customer missing") << "Ordem_Cli_For" << QVariant(99);
    }
    void ordersNeverQueued()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        addOrder(100);
        // The update has no Where, so it changes every Movimento row.
        fx->exec(QStringLiteral("Update M7_Real..Movimento Set %1 = %2").arg(column, DemoStore::literal(value)));

        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(entries(), 0);
        // Finding nothing leaves the queue searching, unlike a missing template, which stops it.
        QCOMPARE(guia->state(), State::Searching);
    }

    void reprintFlagAndOwnReport()
    {
        // A queue 1 entry (template type 1_1) for sale 300 that is already in the printed list.
        const qint64 sale = fx->addEntry("1_1", 300, fx->clock.now().addSecs(-60), fx->clock.now().addDays(-1));
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(300, at(today, 0, 0)));
        guia->TimeGuia2Listar_RegTimer();
        QCOMPARE(guia->impressos().rowCount(), 1);

        // The double-click asks for confirmation, then puts the queue in Reprinting and sets the
        // shared Reimpressao flag.
        guia->DBGridGuia2ImpressosDblClick(0);
        // The question names the document and queue 2's printer.
        QCOMPARE(fx->dialogs.questions,
                 QStringList{QStringLiteral("Confirmar?\n\nVenda 300, cliente Cliente 1 (registro %1)\nImpressora: Expedicao")
                                 .arg(sale)});
        QCOMPARE(guia->state(), State::Reprinting);
        QVERIFY(fx->state.Reimpressao);
        // The reprint uses the entry's own report item "11", yet queue 2's printer, and it
        // restamps Impresso with today.
        guia->TimeAuto_Impressora2Timer();
        QCOMPARE(guia->state(), State::Searching);
        const PrintRequest reprint = fx->printing.requests.last();
        QVERIFY(reprint.reimpressao);
        QCOMPARE(reprint.itemId, QStringLiteral("11"));
        QCOMPARE(reprint.ordemRegistro, QStringLiteral("300"));
        QCOMPARE(reprint.printer, QStringLiteral("Expedicao"));
        QCOMPARE(entryValue("Impresso", QString::number(sale)).toDateTime().date(), today);

        // After a normal cycle, the flag is off both on the request and on the shared state.
        addOrder(100);
        cycle();
        QVERIFY(!fx->printing.requests.last().reimpressao);
        QVERIFY(!fx->state.Reimpressao);
    }

    void reprintWaitsForTheFoundEntry()
    {
        const qint64 old = fx->addEntry("1_2", 300, fx->clock.now().addSecs(-60), fx->clock.now());
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(300, at(today, 0, 0)));
        guia->TimeGuia2Listar_RegTimer();
        addOrder(100);

        // With an order already waiting to print, a reprint request must not take its place.
        guia->TimeGuia2Buscar_PedTimer(); // order 100 waits to print
        const QString found = guia->Ordem_Bandeli;
        guia->DBGridGuia2ImpressosDblClick(0);
        // The double-click keeps the found entry as the current one.
        QCOMPARE(guia->Ordem_Bandeli, found);

        // The first tick prints the found order, not as a reprint, and stays WaitingToPrint
        // because the reprint is still due.
        guia->TimeAuto_Impressora2Timer();
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"100"});
        QVERIFY(!fx->printing.requests.last().reimpressao);
        QVERIFY(entryValue("Impresso", found).isValid());
        QCOMPARE(guia->state(), State::WaitingToPrint);

        // The second tick does the reprint of 300 and goes back to searching.
        guia->TimeAuto_Impressora2Timer();
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"100", "300"}));
        QVERIFY(fx->printing.requests.last().reimpressao);
        QCOMPARE(guia->state(), State::Searching);
        // old is kept only to name the setup; this silences the unused-variable warning.
        Q_UNUSED(old);
    }

    void reprintNotConfirmedResumesTimers_data()
    {
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("answer");
        // Empty list: the click lands on row -1 even though the answer would be yes. Declined: one
        // row, and the question is answered no.
        QTest::newRow("empty list") << false << true;
        QTest::newRow("declined") << true << false;
    }
    void reprintNotConfirmedResumesTimers()
    {
        QFETCH(bool, listed);
        QFETCH(bool, answer);
        if (listed) {
            fx->addEntry("1_2", 300, fx->clock.now(), fx->clock.now());
            DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(300, at(today, 0, 0)));
        }
        guia->TimeGuia2Listar_RegTimer();
        QCOMPARE(guia->impressos().rowCount(), listed ? 1 : 0);
        // From Stopped, too: a search that found no report for the code.
        fx->exec("Delete From VX_Principal..VX_Bandeli_Template Where Template_Tipo = '1_2'");
        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(guia->state(), State::Stopped);
        // The answer queued for the next confirmation question.
        fx->dialogs.answers = {answer};

        guia->DBGridGuia2ImpressosDblClick(listed ? 0 : -1);
        // Either way nothing prints and the timers resume: back to Searching.
        QCOMPARE(guia->state(), State::Searching);
        QVERIFY(fx->printing.requests.isEmpty());
    }

    void withoutTemplateNothingIsQueued()
    {
        // Removing queue 2's report leaves the search nothing to queue with.
        fx->exec("Delete From VX_Principal..VX_Bandeli_Template Where Template_Tipo = '1_2'");
        addOrder(100);
        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(entries(), 0);
        QCOMPARE(guia->state(), State::Stopped);
        // The search still paused once, stopped without showing a message box.
        QCOMPARE(fx->pause.calls, 1);
        QVERIFY(fx->dialogs.messages.isEmpty());
    }

    void errorWhileRecordingLinesRollsBack_data()
    {
        QTest::addColumn<bool>("queuedBefore");
        QTest::newRow("new order") << false;
        QTest::newRow("changed order") << true;
    }
    void errorWhileRecordingLinesRollsBack()
    {
        QFETCH(bool, queuedBefore);
        addOrder(100);
        addLine(1001, 100, 1);
        if (queuedBefore) {
            cycle();
            changeOrder(100);
            addLine(1002, 100, 2);
        }
        const int entriesBefore = entries();
        const int linesBefore = fx->count("VX_Principal..VX_Bandeli_Registros_Produtos");
        // Injects one failure into the statement marked by this text, so only the first line
        // insert fails.
        fx->faults = {Faults::FailStatement, "Insert Into VX_Principal..VX_Bandeli_Registros_Produtos", 1};

        guarded([&] { guia->TimeGuia2Buscar_PedTimer(); });
        // The error is shown once, then the queue keeps searching on its own.
        QCOMPARE(fx->dialogs.messages, QStringList{"Injected failure"});
        QCOMPARE(guia->state(), State::Searching); // tries again by itself
        // When queuedBefore is true, the earlier cycle's search already paused once.
        QCOMPARE(fx->pause.calls, queuedBefore ? 2 : 1);
        QCOMPARE(entries(), entriesBefore);
        // Entry and line counts are as before the failing search, so everything that search wrote
        // was rolled back.
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros_Produtos"), linesBefore);

        // The order is found again.
        cycle();
        // The order is queued again and printed: once in all for a new order, or a second time for
        // a changed one, with all of its lines.
        QCOMPARE(fx->printing.printedRegistros().count("100"), queuedBefore ? 2 : 1);
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros_Produtos"), queuedBefore ? 2 : 1);
    }

    // The mark fails once after a print that worked: printed once, the
    // entry and its lines marked at the next tick.
    void failedMarkIsRetriedNotReprinted()
    {
        addOrder(100);
        addLine(1001, 100, 1);
        guia->TimeGuia2Buscar_PedTimer();
        const QString ordem = guia->Ordem_Bandeli;
        // Only the stamping statement fails, and only once, after the print itself succeeded.
        fx->faults = {Faults::FailStatement, "Set Impresso", 1};

        guarded([&] { guia->TimeAuto_Impressora2Timer(); });
        QCOMPARE(fx->dialogs.messages, QStringList{"Injected failure"});
        // The notice after the error box warns, by this wording, that the document is printed but
        // not marked.
        QVERIFY(fx->dialogs.notices.last().contains(QStringLiteral("não será impresso de novo")));
        QCOMPARE(guia->state(), State::Searching);
        QVERIFY(!entryValue("Impresso", ordem).isValid());
        // The unstamped entry is kept in unmarked() and the queue returns to searching rather than
        // retrying the print.
        QCOMPARE(guia->unmarked().ordens(), QStringList{ordem});

        // The list tick applies the pending stamp to the entry and its lines.
        guia->TimeGuia2Listar_RegTimer();
        QVERIFY(entryValue("Impresso", ordem).isValid());
        QCOMPARE(recordedLines(ordem, "and Impresso is null"), QStringList());
        cycle();
        // The next cycle does not print it again: still one print of 100.
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"100"});
    }

    // An order queued by queue 2 shows in queue 1's pending list until it
    // is printed, said to wait for queue 2; queue 1's automatic print never
    // takes it, so it comes out of queue 2's printer with its lines marked.
    void orderWaitsInQueue1sListForQueue2()
    {
        // Queue 1 on the same connection, state and printer, with automatic printing on.
        Guia1 guia1(fx->conexao, fx->state, fx->printing);
        guia1.DtGuia1RegPendentes = guia1.DtGuia1RegImpressos1 = guia1.DtGuia1RegImpressos2 = fx->clock.today();
        guia1.CBoxGuia1PrintAuto = true;
        addOrder(100);

        guia->TimeGuia2Buscar_PedTimer();
        const QString ordem = guia->Ordem_Bandeli;
        guia1.TimeGuia1Listar_RegTimer();
        QCOMPARE(guia1.pendentes().rowCount(), 1);
        // Queue 1 lists queue 2's entry with a note in its failures column that it waits for queue
        // 2.
        QCOMPARE(guia1.pendentes().text(0, PrintFailures::columnName), QStringLiteral("aguarda a Guia 2"));
        QVERIFY(guia1.Ordem_Bandeli.isEmpty());
        // Queue 1 neither selects the entry nor starts its own print timer.
        QVERIFY(!guia1.TimeAuto_Impressora1.isActive());
        guia1.TimeAuto_Impressora1Timer(); // a tick that comes all the same prints nothing
        QVERIFY(fx->printing.requests.isEmpty());
        guia->TimeAuto_Impressora2Timer();

        // Queue 2 prints it on its own printer and stamps the entry and its line.
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"100"});
        QCOMPARE(fx->printing.requests.first().printer, QStringLiteral("Expedicao"));
        QVERIFY(entryValue("Impresso", ordem).isValid());
        QCOMPARE(recordedLines(ordem, "and Impresso is null"), QStringList());
        guia1.TimeGuia1Listar_RegTimer();
        // Once stamped, the entry leaves queue 1's pending list, with no notice shown.
        QVERIFY(guia1.pendentes().isEmpty());
        QVERIFY2(fx->dialogs.notices.isEmpty(), qPrintable(fx->dialogs.notices.join(QLatin1Char('\n'))));
        QCOMPARE(guia->state(), State::Searching);

        // Changed again later, it is queued and printed again by queue 2.
        changeOrder(100);
        // After a new change, queue 2 queues and prints the order again, still on Expedicao.
        cycle();
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"100", "100"}));
        QCOMPARE(fx->printing.requests.last().printer, QStringLiteral("Expedicao"));
    }

    // Only paper marks an entry printed. A printer that cannot take the
    // job keeps the entry as the next print; a report that fails leaves it
    // to a retry after its back-off while the search goes on.
    void printOutcomeDecidesTheMarking_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("marked");
        // Each printing outcome and whether it stamps the entry; only Printed does.
        QTest::newRow("printed") << int(PrintOutcome::Printed) << true;
        QTest::newRow("report not found") << int(PrintOutcome::ReportNotFound) << false;
        QTest::newRow("failed") << int(PrintOutcome::Failed) << false;
        QTest::newRow("printer unavailable") << int(PrintOutcome::PrinterUnavailable) << false;
    }
    void printOutcomeDecidesTheMarking()
    {
        QFETCH(int, status);
        QFETCH(bool, marked);
        // An unavailable printer keeps the entry as the next print; the other failures leave it to
        // a back-off while searching goes on.
        const bool printerFault = status == PrintOutcome::PrinterUnavailable;
        addOrder(100);
        addLine(1001, 100, 1);
        // Only the first request gets this outcome; the assertions below expect later requests to
        // print.
        fx->printing.outcomes = {{PrintOutcome::Status(status), QStringLiteral("modelo 12: defeituoso")}};

        cycle();
        const QString ordem = guia->Ordem_Bandeli;
        QCOMPARE(entryValue("Impresso", ordem).isValid(), marked);
        QCOMPARE(recordedLines(ordem, "and Impresso is null").isEmpty(), marked);
        // A failed print gives exactly one notice; a good one gives none.
        QCOMPARE(fx->dialogs.notices.size(), marked ? 0 : 1);
        if (marked) {
            QCOMPARE(guia->state(), State::Searching);
            return;
        }
        // The status line shows the reason and counts one waiting document.
        QCOMPARE(guia->statusLine(), QStringLiteral("Sem impressão: modelo 12: defeituoso (1 documento aguardando)"));
        QCOMPARE(guia->state(), printerFault ? State::WaitingToPrint : State::Searching);
        guia->TimeGuia2Listar_RegTimer();
        // The printed list shows the reason in its Falha column.
        QCOMPARE(guia->impressos().text(0, "Falha"), QStringLiteral("modelo 12: defeituoso"));

        if (printerFault) {
            // The print run tries again; nothing else is searched meanwhile.
            guia->TimeAuto_Impressora2Timer();
        } else {
            // The next order goes on; the failed one is retried once its
            // back-off is over, from the list tick.
            addOrder(200);
            cycle();
            // The next order prints while 100 waits out its back-off.
            QCOMPARE(fx->printing.printedRegistros(), QStringList({"100", "200"}));
            guia->TimeGuia2Listar_RegTimer();
            // Before the back-off ends, the list tick does not retry.
            QCOMPARE(guia->state(), State::Searching);
            // Moves the clock by exactly the back-off, in milliseconds.
            fx->clock.advance(1000LL * PrintFailures::backoffSeconds);
            guia->TimeGuia2Listar_RegTimer();
            // Once the back-off is over, the list tick makes 100 the next print.
            QCOMPARE(guia->state(), State::WaitingToPrint);
            guia->TimeAuto_Impressora2Timer();
        }
        // Two requests for 100: the failed one and the retry that printed.
        QCOMPARE(fx->printing.printedRegistros().count("100"), 2);
        QVERIFY(entryValue("Impresso", ordem).isValid());
        QCOMPARE(recordedLines(ordem, "and Impresso is null"), QStringList());
        QCOMPARE(guia->state(), State::Searching);
        // The status line is cleared once the entry prints.
        QVERIFY(guia->statusLine().isEmpty());
    }

    void pauseLetsEverythingElseRun()
    {
        ManualPause pause;
        // Installs a pause that lasts until finish() is called.
        Pause::install(&pause);
        // Puts the fixture's pause back even if a failing check returns early, so later tests do
        // not keep the manual one.
        const auto restore = qScopeGuard([this] { Pause::install(&fx->pause); });
        Guia1 guia1(fx->conexao, fx->state, fx->printing);
        guia1.DtGuia1RegPendentes = guia1.DtGuia1RegImpressos1 = guia1.DtGuia1RegImpressos2 = today;
        fx->addEntry("1_1", 300, fx->clock.now());
        addOrder(100);

        guia->TimeGuia2Buscar_PedTimer();
        // The search started a 3000 ms pause that is still running when it returns.
        QVERIFY(pause.running());
        QCOMPARE(pause.lastMilliseconds(), 3000);
        QCOMPARE(guia->state(), State::WaitingToPrint);

        // The event loop goes on during the pause: a posted event is handled
        // at once, and queue 1 lists as usual.
        struct Probe : QObject {
            bool handled = false;
            // Handles only the user event and passes everything else to QObject.
            bool event(QEvent *e) override
            {
                if (e->type() != QEvent::User)
                    return QObject::event(e);
                handled = true;
                return true;
            }
        } probe;
        QCoreApplication::postEvent(&probe, new QEvent(QEvent::User));
        // The posted event is handled within 100 ms, so the event loop keeps running during the
        // pause.
        QTRY_VERIFY_WITH_TIMEOUT(probe.handled, 100);
        guia1.TimeGuia1Listar_RegTimer();
        // Queue 1 lists during the pause and sees both its sale and queue 2's new entry.
        QCOMPARE(guia1.pendentes().rowCount(), 2); // the sale and queue 2's entry

        // Nothing of queue 2 runs until the pause is over; what came in
        // meanwhile runs then, in order.
        guia->TimeGuia2Listar_RegTimer();
        guia->TimeAuto_Impressora2Timer();
        // While paused, queue 2's list and print ticks do nothing yet.
        QVERIFY(guia->impressos().isEmpty());
        QVERIFY(fx->printing.requests.isEmpty());
        // After finish(), the ticks that came in meanwhile run in order: the list fills and order
        // 100 prints.
        pause.finish();
        QVERIFY(!guia->paused());
        QCOMPARE(guia->impressos().rowCount(), 1);
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"100"});
        QCOMPARE(guia->state(), State::Searching);
    }

    // What a search found prints as soon as the pause after it ends, not
    // at the print run's next tick.
    void foundOrderPrintsWhenThePauseEnds()
    {
        ManualPause pause;
        Pause::install(&pause);
        const auto restore = qScopeGuard([this] { Pause::install(&fx->pause); });
        addOrder(100);

        guia->TimeGuia2Buscar_PedTimer();
        QCOMPARE(guia->state(), State::WaitingToPrint);
        // Twenty milliseconds of event processing while paused prints nothing.
        QTest::qWait(20);
        QVERIFY(fx->printing.requests.isEmpty());
        pause.finish();
        // Well before the print run's tick (4 s).
        QTRY_COMPARE_WITH_TIMEOUT(fx->printing.printedRegistros(), QStringList{"100"}, 1000);
        QCOMPARE(guia->state(), State::Searching);
    }

    // Each statement of queue 2 failing once: the box (which waits for
    // nobody), the timers after it, and the next cycle, which queues and
    // prints the order once.
    void databaseErrorInEachStatement_data()
    {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("queuedBefore");
        // after is the queue state once the failing handler returns; printsAfterRetry is how often
        // 100 prints in all.
        QTest::addColumn<State>("after");
        QTest::addColumn<int>("printsAfterRetry");

        // Each row names a statement by its marker text and the tick that runs it. "re-stamp"
        // needs an entry queued and printed before, hence two prints.
        QTest::newRow("report lookup") << "From VX_PRINCIPAL..VX_Bandeli_Template" << "search" << false << State::Searching << 1;
        QTest::newRow("search") << "Select top 1" << "search" << false << State::Searching << 1;
        QTest::newRow("new entry") << "output Inserted.Ordem" << "search" << false << State::Searching << 1;
        QTest::newRow("re-stamp") << "Set Gerada = Getdate()" << "search" << true << State::Searching << 2;
        QTest::newRow("lines search") << "Movimento_Prod_Serv MPS" << "search" << false << State::Searching << 1;
        QTest::newRow("line insert") << "Insert Into VX_Principal..VX_Bandeli_Registros_Produtos" << "search" << false << State::Searching << 1;
        QTest::newRow("commit") << "commit" << "search" << false << State::Searching << 1;
        QTest::newRow("printed list") << "R.Gerada >=" << "list" << false << State::Searching << 1;
        // Printed but not marked: the entry stays pending and the order is
        // found again only after its next change.
        QTest::newRow("marking") << "Set Impresso" << "print" << false << State::Searching << 1;
    }
    void databaseErrorInEachStatement()
    {
        QFETCH(QString, marker);
        QFETCH(QString, handler);
        QFETCH(bool, queuedBefore);
        QFETCH(State, after);
        QFETCH(int, printsAfterRetry);
        // Error boxes stay open, so a repeat of the same error comes while one is still showing.
        fx->dialogs.holdErrorBoxes = true; // nobody answers
        addOrder(100);
        addLine(1001, 100, 1);
        if (queuedBefore) {
            cycle();
            changeOrder(100);
        }
        // The print handler needs a found entry first.
        if (handler == "print")
            guia->TimeGuia2Buscar_PedTimer();
        // A failing commit is injected through its own counter and reports "database is locked"
        // instead of the injected text.
        if (marker == "commit")
            fx->faults.failCommits = 1;
        else
            fx->faults = {Faults::FailStatement, marker, 1};

        if (handler == "search")
            guarded([&] { guia->TimeGuia2Buscar_PedTimer(); });
        else if (handler == "list")
            guarded([&] { guia->TimeGuia2Listar_RegTimer(); });
        else
            guarded([&] { guia->TimeAuto_Impressora2Timer(); });
        QCOMPARE(fx->dialogs.messages, QStringList{marker == "commit" ? "database is locked" : "Injected failure"});
        QCOMPARE(guia->state(), after);
        // A single failed statement is not treated as a lost connection: no lasting notice.
        QVERIFY(fx->dialogs.lasting.isEmpty());

        // The same error again while its box is open: no second box, a
        // counted notice.
        if (handler != "print") {
            // The same failure again while the first box is open must not open a second box.
            if (marker == "commit")
                fx->faults.failCommits = 1;
            else
                fx->faults = {Faults::FailStatement, marker, 1};
            guarded([&] { handler == "list" ? guia->TimeGuia2Listar_RegTimer() : guia->TimeGuia2Buscar_PedTimer(); });
            QCOMPARE(fx->dialogs.messages.size(), 1);
            // Instead, the last notice counts the repeat with "(2 vezes)".
            QVERIFY2(!fx->dialogs.notices.isEmpty() && fx->dialogs.notices.last().contains("(2 vezes)"),
                     qPrintable(fx->dialogs.notices.join('|')));
        }

        cycle();
        cycle();
        QCOMPARE(entries(), 1);
        QCOMPARE(fx->printing.printedRegistros().count("100"), printsAfterRetry);
        QCOMPARE(recordedLines(guia->Ordem_Bandeli), QStringList{"1001"});
    }

    void failedCommitIsQueuedAgainNextTick()
    {
        addOrder(100);
        addLine(1001, 100, 1);
        // The commit fails once, after the entry and its line were written in the transaction.
        fx->faults.failCommits = 1;
        guarded([&] { guia->TimeGuia2Buscar_PedTimer(); });
        QCOMPARE(fx->dialogs.messages, QStringList{"database is locked"});
        QCOMPARE(entries(), 0);
        QCOMPARE(fx->count("VX_Principal..VX_Bandeli_Registros_Produtos"), 0);
        // The failed commit leaves nothing behind, and no transaction is still open.
        QVERIFY(!fx->conexao.inTransaction());
        QCOMPARE(guia->state(), State::Searching);

        cycle();
        QCOMPARE(entries(), 1);
        QCOMPARE(fx->printing.printedRegistros(), QStringList{"100"});
        // Written outside any transaction: a second connection sees it.
        Conexao other;
        other.settings() = fx->conexao.settings();
        other.open();
        QVERIFY(other.query("Select Impresso From VX_Principal..VX_Bandeli_Registros").value(0, "Impresso").isValid());
    }

    void serverAwayForAMinute()
    {
        // Boxes stay open so that repeats could pile up if the queues showed any.
        fx->dialogs.holdErrorBoxes = true; // nobody answers a box
        Guia1 guia1(fx->conexao, fx->state, fx->printing);
        guia1.DtGuia1RegPendentes = guia1.DtGuia1RegImpressos1 = guia1.DtGuia1RegImpressos2 = today;
        guia1.CBoxGuia1PrintAuto = true;
        guia1.TimeGuia1Buscar_Ped.start();
        guia1.TimeGuia1Listar_Reg.start();

        fx->faults.serverAway = true;
        // Twelve rounds five seconds apart make the minute; each runs both queues' search and list
        // ticks.
        for (int second = 0; second < 60; second += 5) {
            fx->clock.advance(5000);
            guarded([&] { guia1.TimeGuia1Buscar_PedTimer(); });
            guarded([&] { guia1.TimeGuia1Listar_RegTimer(); });
            guarded([&] { guia->TimeGuia2Buscar_PedTimer(); });
            guarded([&] { guia->TimeGuia2Listar_RegTimer(); });
            QCOMPARE(guia->state(), State::Searching);
            // Queue 1's timers keep running, and queue 2 stays searching through the outage.
            QVERIFY(guia1.TimeGuia1Buscar_Ped.isActive() && guia1.TimeGuia1Listar_Reg.isActive());
        }
        // One lasting notice, no box.
        QCOMPARE(fx->dialogs.lasting, ErrorNotices::connectionLostText);
        QCOMPARE(fx->dialogs.lastingHistory.size(), 1);
        QCOMPARE(fx->dialogs.messages, QStringList());

        // Back: the next ticks reconnect, clear the notice, queue and print.
        fx->faults.serverAway = false;
        fx->clock.advance(5000);
        guarded([&] { guia->TimeGuia2Listar_RegTimer(); });
        QCOMPARE(fx->dialogs.lasting, QString());
        DemoStore::addDocument(fx->conexao, DemoStore::Document::settledSale(500, fx->clock.now()));
        addOrder(100);
        guarded([&] { guia1.TimeGuia1Buscar_PedTimer(); });
        guarded([&] { guia1.TimeGuia1Listar_RegTimer(); });
        // Queue 1 finds the new sale and starts its print timer.
        QVERIFY(guia1.TimeAuto_Impressora1.isActive());
        guarded([&] { guia1.TimeAuto_Impressora1Timer(); });
        cycle();
        // Queue 1 prints its sale, then queue 2 prints its order.
        QCOMPARE(fx->printing.printedRegistros(), QStringList({"500", "100"}));
        QCOMPARE(fx->dialogs.messages, QStringList());
        // The lasting notice was set once and cleared once.
        QCOMPARE(fx->dialogs.lastingHistory, QStringList({ErrorNotices::connectionLostText, QString()}));
    }

    void searchOfQueue2LeavesQueue1Alone()
    {
        Guia1 guia1(fx->conexao, fx->state, fx->printing);
        guia1.DtGuia1RegPendentes = fx->clock.today();
        guia1.DtGuia1RegImpressos1 = guia1.DtGuia1RegImpressos2 = fx->clock.today();
        guia1.CBoxGuia1PrintAuto = true;
        // A queue 1 entry of type 2_1 for document 600, pending for today.
        const qint64 pending = fx->addEntry("2_1", 600, at(fx->clock.today(), 0, 0));
        // The service order row gives document 600 the number queue 1 prints under, 4321.
        DemoStore::insertRow(fx->conexao, "M7_Real..Movimento_Ordem_Servico", {{"Ordem", 1}, {"Ordem_Movimento", 600}, {"Numero", 4321}});
        guia1.TimeGuia1Listar_RegTimer();

        addOrder(100);
        // Queue 2 finds order 100 between queue 1's listing and its print.
        guia->TimeGuia2Buscar_PedTimer();
        guia1.TimeAuto_Impressora1Timer();

        // Queue 1 still prints its own entry, on its printer "Balcao".
        QCOMPARE(fx->printing.requests.last().ordemRegistro, QStringLiteral("4321"));
        QCOMPARE(fx->printing.requests.last().printer, QStringLiteral("Balcao"));
        QVERIFY(entryValue("Impresso", QString::number(pending)).isValid());
        // Queue 2's entry is untouched and still waits for queue 2's print run.
        QVERIFY(!entryValue("Impresso", guia->Ordem_Bandeli).isValid());
        QVERIFY(guia->foundEntryWaiting());
    }
};

// A test main without a GUI; the moc include supplies the meta-object code for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestGuia2)
#include "tst_guia2.moc"
