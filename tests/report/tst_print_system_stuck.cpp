// A print system that does not answer: queue 1 prints a stored sale receipt
// through the program's print routine to a scheduler stand-in that takes
// the connection and then never answers (or answers half a reply and
// stops). The window's thread stays in its event loop the whole time (no
// gap of 100 ms), the entry stays pending, and the queue's line says what
// is wrong and what to do.

#include "LoopProbe.h"
#include "StoreFixture.h"

#include "queue/Guia1.h"
#include "queue/ProgramState.h"
#include "report/PrintRoutine.h"
#include "report/Report.h"
#include "report/devices/CupsQueue.h"
#include "report/devices/PrinterDevices.h"
#include "util/Log.h"
#include "util/SpoolerThread.h"
#include "util/UserDialogs.h"

#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {
// A scheduler on a loopback port that never finishes an answer. Silent:
// the system takes the connection (listen's backlog) and nothing reads the
// request. HalfReply: each request gets the start of an answer, then
// nothing more, the connection held open.
class StuckScheduler {
public:
    enum Mode { Silent, HalfReply };
    explicit StuckScheduler(Mode mode)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        if (mode == HalfReply)
            m_thread = std::thread([this] { answerHalf(); });
    }
    ~StuckScheduler()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        if (m_thread.joinable())
            m_thread.join();
        for (int client : m_clients)
            ::close(client);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    void answerHalf()
    {
        static const char start[] = "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: 4096\r\n\r\n\x02";
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            m_clients.push_back(client);
            char request[8192];
            [[maybe_unused]] const ssize_t got = ::recv(client, request, sizeof request, 0);
            [[maybe_unused]] const ssize_t sent = ::send(client, start, sizeof start - 1, MSG_NOSIGNAL);
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::vector<int> m_clients;
};
}

class TestPrintSystemStuck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setLogEnabled(qEnvironmentVariableIsSet("BANDELI_TEST_LOG")); }

    void windowKeepsAnsweringAndTheQueueSaysWhy_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("accepts and never answers") << int(StuckScheduler::Silent);
        QTest::newRow("answers half a reply and stops") << int(StuckScheduler::HalfReply);
    }

    void windowKeepsAnsweringAndTheQueueSaysWhy()
    {
        QFETCH(int, mode);
        ScriptedDialogs dialogs;
        UserDialogs::install(&dialogs);
        StoreFixture store;
        store.addSale(4711, 90817, {{QStringLiteral("Café torrado 500g"), 2, 18.90}});
        DemoStore::addTemplate(store.conexao, QStringLiteral("1_1"), store.items.value(QStringLiteral("1_1")));
        DemoStore::insertRow(store.conexao, QStringLiteral("VX_Principal..VX_Bandeli_Registros"),
                             {{QStringLiteral("Guia"), 1}, {QStringLiteral("Ordem_Filial"), 1},
                              {QStringLiteral("Template_Tipo"), QStringLiteral("1_1")},
                              {QStringLiteral("Ordem_Usuario"), 1}, {QStringLiteral("Ordem_Registro"), 4711},
                              {QStringLiteral("Quantidade"), 1}, {QStringLiteral("Versao"), QStringLiteral("1.1.0.0")},
                              {QStringLiteral("Gerada"), QDateTime::currentDateTime()},
                              {QStringLiteral("Prioridade"), 0}});

        StuckScheduler scheduler{StuckScheduler::Mode(mode)};
        Spooler::setRequestTimeoutMs(500);
        CupsQueue cups(scheduler.address());
        SpoolerThread threaded(cups);
        Spooler::install(&threaded);
        const auto restore = qScopeGuard([&] {
            Spooler::install(nullptr);
            Spooler::setRequestTimeoutMs(Spooler::defaultRequestTimeoutMs);
            UserDialogs::install(nullptr);
        });

        ProgramState state;
        state.Impressora_Guia1 = QStringLiteral("Balcao");
        Report report;
        PrinterDevices devices;
        PrintRoutine routine(store.conexao, report, devices);
        Guia1 guia(store.conexao, state, routine);
        guia.DtGuia1RegPendentes = QDate::currentDate();
        guia.DtGuia1RegImpressos1 = guia.DtGuia1RegImpressos2 = QDate::currentDate();
        guia.CBoxGuia1PrintAuto = true;

        // A list tick and the print it starts, from the event loop, as the
        // timers run them.
        LoopProbe probe(this);
        bool done = false;
        probe.start();
        QTimer::singleShot(0, this, [&] {
            guia.TimeGuia1Listar_RegTimer();
            if (guia.TimeAuto_Impressora1.isActive())
                guia.TimeAuto_Impressora1Timer();
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
        probe.stop();
        QVERIFY2(probe.longestMs() < 100, qPrintable(probe.summary()));

        // Pending, with what happened and what to do.
        QCOMPARE(store.conexao
                     .query(QStringLiteral("Select Count(*) N From VX_Principal..VX_Bandeli_Registros Where Impresso Is Null"))
                     .value(0, QStringLiteral("N"))
                     .toInt(),
                 1);
        QVERIFY2(guia.statusLine().startsWith(
                     QStringLiteral("Impressora Balcao parada: o sistema de impressão não responde; reinicie o serviço")),
                 qPrintable(guia.statusLine()));
        QVERIFY2(guia.failures().cause().startsWith(
                     QStringLiteral("O sistema de impressão deste computador não está respondendo (impressora \"Balcao\").")),
                 qPrintable(guia.failures().cause()));
    }
};

QTEST_MAIN(TestPrintSystemStuck)
#include "tst_print_system_stuck.moc"
