// What a print says when the printer cannot print: each cause the spooler
// reports becomes a sentence of what happened and what to do, followed by
// the system's own words.

#ifdef BANDELI_HAVE_CUPS
#include "report/devices/CupsQueue.h"
#endif
#include "util/Spooler.h"

#include <QTest>

using Trouble = Spooler::Trouble;
// Registering Trouble as a metatype lets it serve as a QTest column type and be read back with
// QFETCH; the data rows below depend on it.
Q_DECLARE_METATYPE(Spooler::Trouble)

class TestPrinterTrouble : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a cause and the spooler's own words with the full text a person should read.
    // textPerCause always passes the printer name "Balcao", so every expected text quotes that
    // name.
    void textPerCause_data()
    {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<QString>("systemWords");
        QTest::addColumn<QString>("expected");
        // Each cause row has the same shape: a sentence that names the printer in quotes, what to
        // do and when the document will come out, then " Mensagem do sistema: " followed by the
        // system's words unchanged.
        QTest::newRow("paused") << Trouble::Paused << QStringLiteral("pausada")
                                << QStringLiteral("A impressora \"Balcao\" está pausada. Retome-a no painel de impressão do "
                                                  "sistema; o documento será impresso em seguida. Mensagem do sistema: "
                                                  "pausada");
        QTest::newRow("stopped") << Trouble::Stopped << QStringLiteral("Filter failed")
                                 << QStringLiteral("A impressora \"Balcao\" foi parada pelo sistema de impressão. Verifique "
                                                   "se ela está ligada e com papel e retome-a no painel de impressão do "
                                                   "sistema; o documento será impresso em seguida. Mensagem do sistema: "
                                                   "Filter failed");
        QTest::newRow("offline") << Trouble::Offline << QStringLiteral("fora de linha")
                                 << QStringLiteral("A impressora \"Balcao\" está desligada ou desconectada. Ligue-a e "
                                                   "confira o cabo ou a rede; o documento será impresso assim que ela "
                                                   "voltar. Mensagem do sistema: fora de linha");
        QTest::newRow("not responding")
            << Trouble::NotResponding << QStringLiteral("Connection refused")
            << QStringLiteral("A impressora \"Balcao\" não está respondendo. Confira se ela está ligada e conectada (cabo "
                              "ou rede); o documento será impresso assim que ela responder. Mensagem do sistema: "
                              "Connection refused");
        QTest::newRow("refusing jobs")
            << Trouble::Refusing << QStringLiteral("Rejecting Jobs")
            << QStringLiteral("A impressora \"Balcao\" está recusando documentos. Volte a aceitar trabalhos nela no "
                              "painel de impressão do sistema; o documento será impresso em seguida. Mensagem do "
                              "sistema: Rejecting Jobs");
        // Without words of the system's the sentence stands alone; without
        // a cause the system's words are the whole text, as before.
        QTest::newRow("paused, no system words")
            << Trouble::Paused << QStringLiteral("  ")
            << QStringLiteral("A impressora \"Balcao\" está pausada. Retome-a no painel de impressão do sistema; o "
                              "documento será impresso em seguida.");
        // With no cause, the system's words are the whole text: no sentence is added and no
        // "Mensagem do sistema" label appears.
        QTest::newRow("no trouble") << Trouble::None << QStringLiteral("o trabalho 7 foi cancelado")
                                    << QStringLiteral("o trabalho 7 foi cancelado");
    }
    void textPerCause()
    {
        QFETCH(Trouble, trouble);
        QFETCH(QString, systemWords);
        QFETCH(QString, expected);
        // The whole string is compared, so a change to any wording, punctuation or the space
        // before the label fails the matching row.
        QCOMPARE(Spooler::troubleText(trouble, QStringLiteral("Balcao"), systemWords), expected);
    }

#ifdef BANDELI_HAVE_CUPS
    // The scheduler's printer-is-accepting-jobs, printer-state (3 idle,
    // 5 stopped) and printer-state-reasons as the cause the store acts on.
    void causeFromCupsState_data()
    {
        // The first three columns mirror what the scheduler reports: whether the queue accepts
        // jobs, printer-state, and printer-state-reasons as a comma-separated list.
        QTest::addColumn<bool>("accepting");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("reasons");
        QTest::addColumn<Trouble>("expected");
        QTest::newRow("idle") << true << 3 << QStringLiteral("none") << Trouble::None;
        QTest::newRow("cupsdisable") << true << 5 << QStringLiteral("paused") << Trouble::Paused;
        // Both reasons are present and offline-report comes first in the list, yet the result is
        // Paused. Paused therefore takes precedence over offline regardless of its position in the
        // list.
        QTest::newRow("paused and offline") << true << 5 << QStringLiteral("offline-report,paused") << Trouble::Paused;
        QTest::newRow("offline") << true << 3 << QStringLiteral("offline-report") << Trouble::Offline;
        // shutdown-error is read as Offline, the same as offline-report.
        QTest::newRow("shut down") << true << 3 << QStringLiteral("shutdown-error") << Trouble::Offline;
        // In IPP, state 4 means processing. A queue still trying to reach its device is read as
        // NotResponding, not as Offline.
        QTest::newRow("device not answering") << true << 4 << QStringLiteral("connecting-to-device") << Trouble::NotResponding;
        // A stopped queue (state 5) with no reason given is read as Stopped. Stopped is therefore
        // what remains once no pause or offline reason explains the stop.
        QTest::newRow("stopped by a failed job") << true << 5 << QStringLiteral("none") << Trouble::Stopped;
        // A queue that rejects jobs is read as Refusing even while it is idle.
        QTest::newRow("cupsreject") << false << 3 << QStringLiteral("none") << Trouble::Refusing;
        // Not accepting outranks every other cause: a queue that is both paused and stopped is
        // still reported as Refusing.
        QTest::newRow("rejecting and paused") << false << 5 << QStringLiteral("paused") << Trouble::Refusing;
    }
    void causeFromCupsState()
    {
        QFETCH(bool, accepting);
        QFETCH(int, state);
        QFETCH(QString, reasons);
        QFETCH(Trouble, expected);
        // CupsQueue::trouble takes plain values, so this row set runs without a scheduler. It is
        // only built when CUPS support is present.
        QCOMPARE(CupsQueue::trouble(accepting, state, reasons), expected);
    }
#endif
};

// The GUI-less main creates only a core application, which is enough because these checks produce
// strings and enum values only.
QTEST_GUILESS_MAIN(TestPrinterTrouble)
#include "tst_printer_trouble.moc"
