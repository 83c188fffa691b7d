// The program itself, started as `bandeli --demo` on a machine without a
// display, followed through its log and the PDF files it writes. Slow: it
// runs on the real timers. Every wait is for an event (a log line, a file,
// a row), polled every 200 ms; where a test must see that something did
// NOT happen, it waits for a later document of the same queue to come
// through instead of sleeping for a cycle, so that it keeps up with
// whatever the queues' intervals are. The three-minute soak runs only with
// BANDELI_SOAK set (the ctest label "soak", a CI step of its own).
#include "app/DemoSetup.h"
#include "connection/Conexao.h"
#include "demo/DemoStore.h"
#include "report/SqlBinder.h"
#include "util/Clock.h"
#include "util/Log.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {
const QString program = QStringLiteral(BANDELI_PROGRAM);

// One run of the program on a demo folder; killed when the test ends.
class DemoRun {
public:
    // runtimeDir stands for a workstation of its own: each holds its own
    // lock for the network.
    // extra: more arguments; heartbeatSeconds: a shorter heartbeat, so
    // that a console killed goes stale within seconds.
    explicit DemoRun(const QString &folder, const QString &runtimeDir = QString(), const QStringList &extra = {},
                     int heartbeatSeconds = 0)
        : m_folder(folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (!runtimeDir.isEmpty())
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        if (heartbeatSeconds > 0)
            env.insert(QStringLiteral("BANDELI_HEARTBEAT_SECONDS"), QString::number(heartbeatSeconds));
        m_process.setProcessEnvironment(env);
        m_process.start(program, QStringList{QStringLiteral("--demo"), folder} + extra);
        m_process.waitForStarted(10000);
    }
    ~DemoRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QString log()
    {
        m_log += QString::fromUtf8(m_process.readAllStandardError());
        return m_log;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    // SIGTERM, as a shutdown or a service manager sends it.
    void terminate() { m_process.terminate(); }
    // Waits for the program to end by itself; its exit status, or -1.
    int finished(int milliseconds)
    {
        if (!m_process.waitForFinished(milliseconds))
            return -1;
        log();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    // The PDFs of a branch's print folder.
    QStringList pdfs(int filial = 1) const
    {
        return QDir(m_folder + QLatin1Char('/') + DemoSetup::pdfFolderName(filial))
            .entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    // Waits until `done` holds, reading the log meanwhile; false on timeout
    // or when the program ended.
    bool waitUntil(const std::function<bool()> &done, int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!deadline.hasExpired()) {
            log();
            if (done())
                return true;
            if (!running())
                return false;
            m_process.waitForReadyRead(200);
        }
        log();
        return done();
    }
    QString pdfNamed(const QString &part) const
    {
        for (const QString &name : pdfs())
            if (name.contains(part))
                return m_folder + QStringLiteral("/Impressos/") + name;
        return QString();
    }

private:
    QString m_folder;
    QProcess m_process;
    QString m_log;
};

// The queue entry of each PDF in a print folder ("registro-<Ordem>" of its
// name, whichever queue printed it), once per file.
QStringList printedEntries(const QString &folder)
{
    static const QRegularExpression entry(QStringLiteral("registro-\\d+"));
    QStringList entries;
    for (const QString &name : QDir(folder + QStringLiteral("/Impressos")).entryList({QStringLiteral("*.pdf")}, QDir::Files))
        entries << entry.match(name).captured(0);
    return entries;
}

QStringList duplicates(QStringList items)
{
    items.sort();
    QStringList twice;
    for (qsizetype i = 1; i < items.size(); ++i)
        if (items.at(i) == items.at(i - 1) && !twice.contains(items.at(i)))
            twice << items.at(i);
    return twice;
}

// A demo store whose own documents are yesterday's and whose entries are
// printed, so that only what a test adds is today's; store is left open on it.
void quietStore(const QString &folder, Conexao &store)
{
    DemoSetup::prepare(folder);
    store.setServer(DemoStore::serverFor(folder));
    store.open();
    const QString yesterday = QStringLiteral("'%1 10:00:00'").arg(Clock::current().today().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")));
    store.execute(QStringLiteral("Set DateFormat dmy; Update M7_Real..Movimento Set Data_Efetivado_Financeiro = %1, "
                                 "Data_Criacao = %1, Data_Alteracao = %1, Data_Movimento = %1")
                      .arg(yesterday));
    store.execute(QStringLiteral("Update VX_Principal..VX_Bandeli_Registros Set Impresso = GetDate()"));
}

void addSettledSale(Conexao &store, qint64 ordem, int filial = 1)
{
    DemoStore::Document sale = DemoStore::Document::settledSale(ordem, Clock::current().now());
    sale.Ordem_Financeiro = ordem;
    sale.Ordem_Filial = filial;
    DemoStore::insertRow(store, QStringLiteral("M7_Real..Financeiro_Contas"),
                         {{QStringLiteral("Ordem"), ordem}, {QStringLiteral("Descricao"), QStringLiteral("Venda %1").arg(ordem)}});
    DemoStore::addDocument(store, sale);
}

// An open order of the branch, changed a moment ago.
void addOpenOrder(Conexao &store, qint64 ordem, int filial)
{
    DemoStore::Document order = DemoStore::Document::openOrder(ordem, Clock::current().now().addSecs(-2));
    order.Ordem_Filial = filial;
    DemoStore::addDocument(store, order);
}

// `bandeli --status` on the demo folder: its exit status and what it wrote.
std::pair<int, QString> status(const QString &folder)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("--status"), QStringLiteral("--demo"), folder});
    if (!process.waitForFinished(30000))
        return {-1, QString()};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

// The line of a branch's console in the status command's output.
QString statusLine(const QString &text, int filial)
{
    const QString start = QStringLiteral("Filial %1 %2 ").arg(filial).arg(QSysInfo::machineHostName());
    for (const QString &line : text.split(u'\n'))
        if (line.startsWith(start))
            return line;
    return QString();
}

// The log lines of the notices about one document ("1_1 9201").
QStringList noticesAbout(const QString &log, const QString &document)
{
    QStringList notices;
    for (const QString &line : log.split(u'\n'))
        if (line.contains(QLatin1String("notice: ")) && line.contains(QStringLiteral("(%1)").arg(document)))
            notices << line;
    return notices;
}

// The second copy on this workstation and network ends by itself, with
// its own status, before it queues or prints anything.
void secondCopyEnds(const QString &folder)
{
    DemoRun second(folder);
    QCOMPARE(second.finished(30000), 3);
    QVERIFY2(second.log().contains(QStringLiteral("já está em execução")), qPrintable(second.log()));
    QVERIFY(!second.log().contains(QLatin1String("queued")));
    QVERIFY(!second.log().contains(QLatin1String("printed")));
}

QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    pdftotext.waitForFinished(10000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
}

class TestAppDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { setLogEnabled(false); }
    void runsWithoutADisplayAndPrintsTheSettledSales();
    void documentsOfTodayArePrintedWithinTwentySeconds();
    void demoFolderThatCannotBeMadeEndsTheProgram();
    void damagedTemplateLeavesTheSalePendingUntilRestored();
    void demoStartedTwiceOnOneFolder();
    void ordersAndSalesEachOnTheirQueuesPrinter();
    void twoWorkstationsOnOneStoreTakeTurns();
    void twoBranchesPrintSideBySide();
    void threeMinutesPrintEachEntryOnce();
    void killedTheMomentAPdfAppearsTenTimes();
    void sigtermSixTimesDuringABurst();
};

void TestAppDemo::runsWithoutADisplayAndPrintsTheSettledSales()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    DemoRun run(folder);
    QVERIFY2(run.waitUntil([&] { return !run.pdfNamed(QStringLiteral("1_1")).isEmpty(); }, 40000), qPrintable(run.log()));
    QVERIFY(run.running());
    const QString log = run.log();
    QVERIFY2(log.contains(QLatin1String("connected to embedded:")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("queued (1_1)")), qPrintable(log));
    QVERIFY2(log.contains(QLatin1String("printed Guia 1")), qPrintable(log));
    QFile pdf(run.pdfNamed(QStringLiteral("1_1")));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");
}

void TestAppDemo::documentsOfTodayArePrintedWithinTwentySeconds()
{
    // A quiet store: the demo's own documents moved to yesterday and its
    // pending entry printed, so that only the documents below are today's.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    Conexao store;
    quietStore(folder, store);

    DemoRun run(folder);
    QVERIFY2(run.waitUntil([&] { return run.log().contains(QLatin1String("queue 2 runs")); }, 20000), qPrintable(run.log()));

    // A sale settled now, as the ERP writes it.
    DemoStore::Document sale = DemoStore::Document::settledSale(9101, Clock::current().now());
    sale.Ordem_Financeiro = 9101;
    DemoStore::insertRow(store, QStringLiteral("M7_Real..Financeiro_Contas"),
                         {{QStringLiteral("Ordem"), 9101}, {QStringLiteral("Descricao"), QStringLiteral("Venda 9101")}});
    DemoStore::addDocument(store, sale);
    DemoStore::Line sold;
    sold.Ordem = 99101;
    sold.Ordem_Movimento = 9101;
    sold.Ordem_Prod_Serv = 101;
    sold.Descricao = QStringLiteral("Camiseta Teste");
    sold.Preco_Unitario = 25.0;
    DemoStore::addLine(store, sold);
    const bool receipt = run.waitUntil([&] { return !run.pdfNamed(QStringLiteral("1_1-9101")).isEmpty(); }, 20000);
    if (!receipt)
        qWarning().noquote() << run.log() << run.pdfs();
    QVERIFY(receipt);
    QVERIFY(pdfText(run.pdfNamed(QStringLiteral("1_1-9101"))).contains(QLatin1String("Camiseta Teste")));

    // An open order of today with two lines.
    DemoStore::addDocument(store, DemoStore::Document::openOrder(9102, Clock::current().now()));
    for (int n : {1, 2}) {
        DemoStore::Line line;
        line.Ordem = 99110 + n;
        line.Ordem_Movimento = 9102;
        line.Numero_Linha = n;
        line.Ordem_Prod_Serv = 100 + n;
        line.Descricao = QStringLiteral("Linha %1").arg(n);
        line.Preco_Unitario = 10.0 * n;
        DemoStore::addLine(store, line);
    }
    const bool slip = run.waitUntil([&] { return !run.pdfNamed(QStringLiteral("1_2-9102")).isEmpty(); }, 20000);
    if (!slip)
        qWarning().noquote() << run.log() << run.pdfs();
    QVERIFY(slip);
    // Queue 1 lists the order while it waits for queue 2, and must not
    // print it once more after queue 2 did: once queue 1 has printed a sale
    // settled after the slip, there is still one slip.
    addSettledSale(store, 9103);
    const bool later = run.waitUntil([&] { return !run.pdfNamed(QStringLiteral("1_1-9103")).isEmpty(); }, 30000);
    if (!later)
        qWarning().noquote() << run.log() << run.pdfs();
    QVERIFY(later);
    QCOMPARE(run.pdfs().filter(QStringLiteral("1_2-9102")).size(), 1);

    // Both lines of the order carry the time of their print.
    const QString stamped = QStringLiteral(
        "Select P.Impresso From VX_Principal..VX_Bandeli_Registros_Produtos P "
        "Inner Join VX_Principal..VX_Bandeli_Registros R On R.Ordem = P.Ordem_Bandeli "
        "Where R.Ordem_Registro = 9102 and R.Template_Tipo = '1_2' and P.Impresso Is Not Null");
    QVERIFY(run.waitUntil([&] { return store.query(stamped).rowCount() == 2; }, 3000));
}

void TestAppDemo::demoFolderThatCannotBeMadeEndsTheProgram()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("arquivo")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString folder = dir.filePath(QStringLiteral("arquivo/Banco"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("--demo"), folder});
    QVERIFY(process.waitForFinished(20000));
    QVERIFY(process.exitCode() != 0);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(folder));
}

void TestAppDemo::damagedTemplateLeavesTheSalePendingUntilRestored()
{
    // A quiet store as above, whose sale receipt template is damaged.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    Conexao store;
    quietStore(folder, store);
    const QString item = store.query(QStringLiteral("Select ID_Template From VX_Principal..VX_Bandeli_Template Where Template_Tipo = '1_1'"))
                             .text(0, QStringLiteral("ID_Template"));
    const QString templateSql = QStringLiteral("Select template From VX_Principal..rb_item Where item_id = ") + item;
    const QByteArray good = store.query(templateSql).bytes(0, QStringLiteral("template"));
    QVERIFY(!good.isEmpty());
    auto storeTemplate = [&](const QByteArray &bytes) {
        store.execute(QStringLiteral("Update VX_Principal..rb_item Set template = %1 Where item_id = %2")
                          .arg(SqlBinder::literal(bytes, SqlBinder::Dialect::Sqlite), item));
    };
    storeTemplate(good.left(good.size() / 3));

    DemoRun run(folder);
    QVERIFY2(run.waitUntil([&] { return run.log().contains(QLatin1String("queue 1 runs")); }, 20000), qPrintable(run.log()));
    addSettledSale(store, 9201);
    const QString impresso = QStringLiteral("Select Impresso From VX_Principal..VX_Bandeli_Registros "
                                            "Where Ordem_Registro = 9201 and Template_Tipo = '1_1' and Impresso Is Not Null");

    // Queued and tried; then left pending while queue 1 goes on to the
    // next sale (which fails the same way).
    QVERIFY2(run.waitUntil([&] { return run.log().contains(QLatin1String("(1_1 9201) failed")); }, 30000), qPrintable(run.log()));
    addSettledSale(store, 9202);
    QVERIFY2(run.waitUntil([&] { return run.log().contains(QLatin1String("(1_1 9202) failed")); }, 30000), qPrintable(run.log()));
    QVERIFY(run.running());
    QCOMPARE(store.query(impresso).rowCount(), 0);
    QVERIFY(run.pdfNamed(QStringLiteral("1_1-9201")).isEmpty());
    // The store heard of each failed print once.
    QCOMPARE(noticesAbout(run.log(), QStringLiteral("1_1 9201")).size(), 1);
    QCOMPARE(noticesAbout(run.log(), QStringLiteral("1_1 9202")).size(), 1);

    storeTemplate(good);
    const bool printed = run.waitUntil([&] { return !run.pdfNamed(QStringLiteral("1_1-9201")).isEmpty(); }, 30000);
    if (!printed)
        qWarning().noquote() << run.log() << run.pdfs();
    QVERIFY(printed);
    QVERIFY(run.waitUntil([&] { return store.query(impresso).rowCount() == 1; }, 3000));
    // Not printed again: once the sale behind it and a later one are
    // through, there is still one receipt.
    addSettledSale(store, 9203);
    const bool later = run.waitUntil([&] {
        return !run.pdfNamed(QStringLiteral("1_1-9202")).isEmpty() && !run.pdfNamed(QStringLiteral("1_1-9203")).isEmpty();
    }, 60000);
    if (!later)
        qWarning().noquote() << run.log() << run.pdfs();
    QVERIFY(later);
    QCOMPARE(run.pdfs().filter(QStringLiteral("1_1-9201")).size(), 1);
}

void TestAppDemo::demoStartedTwiceOnOneFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    DemoRun first(folder);
    QVERIFY2(first.waitUntil([&] { return first.log().contains(QLatin1String("queue 1 runs")); }, 30000),
             qPrintable(first.log()));
    secondCopyEnds(folder);
    if (QTest::currentTestFailed())
        return;
    // The running copy was asked to come forward before the second ended.
    QVERIFY2(first.waitUntil([&] { return first.log().contains(QLatin1String("this window comes forward")); }, 10000),
             qPrintable(first.log()));
    QVERIFY2(first.running(), qPrintable(first.log()));
}

// With the two queues on different printers, open orders and sales queued
// together, round after round: every order comes out of queue 2's printer
// with its lines marked, every sale out of queue 1's, none on the other.
void TestAppDemo::ordersAndSalesEachOnTheirQueuesPrinter()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    Conexao store;
    quietStore(folder, store);
    const QString ordersFolder = dir.filePath(QStringLiteral("Pedidos"));
    store.execute(QStringLiteral("Update VX_Principal..VX_Bandeli_Impressoras Set Impressora = 'PDF:%1' Where Guia = 2")
                      .arg(ordersFolder));

    DemoRun run(folder);
    QVERIFY2(run.waitUntil([&] { return run.log().contains(QLatin1String("queue 2 runs")); }, 20000), qPrintable(run.log()));
    const auto pdfsIn = [](const QString &printerFolder) {
        return QDir(printerFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    };
    const QString salesFolder = folder + QStringLiteral("/Impressos");
    QList<qint64> orders, sales;
    for (int round = 0; round < 2; ++round) {
        for (int n = 0; n < 2; ++n) {
            const qint64 order = 9300 + 10 * round + n;
            DemoStore::addDocument(store, DemoStore::Document::openOrder(order, Clock::current().now()));
            DemoStore::Line line;
            line.Ordem = 99000 + order;
            line.Ordem_Movimento = order;
            line.Ordem_Prod_Serv = 101;
            line.Descricao = QStringLiteral("Linha do pedido %1").arg(order);
            line.Preco_Unitario = 10.0;
            DemoStore::addLine(store, line);
            orders << order;
            const qint64 sale = 9400 + 10 * round + n;
            addSettledSale(store, sale);
            sales << sale;
        }
        const bool through = run.waitUntil([&] {
            return pdfsIn(ordersFolder).filter(QStringLiteral("1_2-")).size() == orders.size()
                && pdfsIn(salesFolder).filter(QStringLiteral("1_1-")).size() == sales.size();
        }, 60000);
        if (!through)
            qWarning().noquote() << run.log() << pdfsIn(salesFolder) << pdfsIn(ordersFolder);
        QVERIFY(through);
    }
    QCOMPARE(pdfsIn(salesFolder).filter(QStringLiteral("1_2-")), QStringList());
    QCOMPARE(pdfsIn(ordersFolder).filter(QStringLiteral("1_1-")), QStringList());
    for (qint64 order : std::as_const(orders))
        QCOMPARE(pdfsIn(ordersFolder).filter(QStringLiteral("1_2-%1").arg(order)).size(), 1);
    for (qint64 sale : std::as_const(sales))
        QCOMPARE(pdfsIn(salesFolder).filter(QStringLiteral("1_1-%1").arg(sale)).size(), 1);
    const QString unmarkedLines = QStringLiteral(
        "Select P.Ordem From VX_Principal..VX_Bandeli_Registros_Produtos P "
        "Inner Join VX_Principal..VX_Bandeli_Registros R On R.Ordem = P.Ordem_Bandeli "
        "Where R.Template_Tipo = '1_2' and R.Ordem_Registro >= 9300 and R.Ordem_Registro < 9400 and P.Impresso Is Null");
    const QString markedLines = QStringLiteral(
        "Select P.Ordem From VX_Principal..VX_Bandeli_Registros_Produtos P "
        "Inner Join VX_Principal..VX_Bandeli_Registros R On R.Ordem = P.Ordem_Bandeli "
        "Where R.Template_Tipo = '1_2' and R.Ordem_Registro >= 9300 and R.Ordem_Registro < 9400 and P.Impresso Is Not Null");
    QVERIFY(run.waitUntil([&] { return store.query(unmarkedLines).isEmpty(); }, 5000));
    QCOMPARE(store.query(markedLines).rowCount(), int(orders.size()));
    QVERIFY2(!run.log().contains(QLatin1String("not printed: already printed")), qPrintable(run.log()));
}

void TestAppDemo::threeMinutesPrintEachEntryOnce()
{
    if (qEnvironmentVariableIsEmpty("BANDELI_SOAK"))
        QSKIP("a soak of three minutes; ctest -L soak runs it");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    DemoRun first(folder);
    QVERIFY2(first.waitUntil([&] { return first.log().contains(QLatin1String("queue 1 runs")); }, 30000),
             qPrintable(first.log()));
    secondCopyEnds(folder);
    if (QTest::currentTestFailed())
        return;

    // Three minutes of the first: each of its entries printed once.
    first.waitUntil([] { return false; }, 180000);
    QVERIFY2(first.running(), qPrintable(first.log()));
    const QStringList documents = printedEntries(folder);
    QVERIFY(!documents.isEmpty());
    QVERIFY2(duplicates(documents).isEmpty(), qPrintable(duplicates(documents).join(u' ')));
    Conexao store;
    store.setServer(DemoStore::serverFor(folder));
    store.open();
    const int marked = store.query(QStringLiteral(
        "Select Count(*) N From VX_Principal..VX_Bandeli_Registros Where Impresso Is Not Null")).value(0, QStringLiteral("N")).toInt();
    QCOMPARE(documents.size(), marked);
}

void TestAppDemo::twoWorkstationsOnOneStoreTakeTurns()
{
    QTemporaryDir dir;
    QTemporaryDir workstationA;
    QTemporaryDir workstationB;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    Conexao store;
    quietStore(folder, store);

    DemoRun first(folder, workstationA.path());
    QVERIFY2(first.waitUntil([&] { return first.log().contains(QLatin1String("this console runs the queues")); }, 30000),
             qPrintable(first.log()));
    DemoRun second(folder, workstationB.path());
    QVERIFY2(second.waitUntil([&] { return second.log().contains(QLatin1String("held elsewhere")); }, 30000),
             qPrintable(second.log()));
    QVERIFY2(second.log().contains(QSysInfo::machineHostName()), qPrintable(second.log()));

    addSettledSale(store, 9201);
    QVERIFY2(first.waitUntil([&] { return !first.pdfNamed(QStringLiteral("1_1-9201")).isEmpty(); }, 30000),
             qPrintable(first.log()));
    // The second only lists.
    QVERIFY2(!second.log().contains(QLatin1String("queued")), qPrintable(second.log()));
    QVERIFY2(!second.log().contains(QLatin1String("printed")), qPrintable(second.log()));

    // The first is killed; the second takes over within a search tick.
    first.kill();
    QVERIFY2(second.waitUntil([&] { return second.log().contains(QLatin1String("this console runs the queues")); }, 11000),
             qPrintable(second.log()));
    addSettledSale(store, 9202);
    QVERIFY2(second.waitUntil([&] { return !second.pdfNamed(QStringLiteral("1_1-9202")).isEmpty(); }, 30000),
             qPrintable(second.log()));

    // Over the whole run every sale has one entry and one PDF.
    const ResultSet entries = store.query(QStringLiteral(
        "Select Ordem_Registro, Count(*) N From VX_Principal..VX_Bandeli_Registros Where Template_Tipo = '1_1' "
        "Group By Ordem_Registro Having Count(*) > 1"));
    QCOMPARE(entries.rowCount(), 0);
    const QStringList documents = printedEntries(folder);
    QVERIFY2(duplicates(documents).isEmpty(), qPrintable(duplicates(documents).join(u' ')));
}

// Two consoles on one demo store, one per branch: each prints its own
// branch's sales and orders, once, into its own folder; the status command
// lists both; one killed leaves the other printing and shows stale.
void TestAppDemo::twoBranchesPrintSideBySide()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    Conexao store;
    quietStore(folder, store);
    constexpr int heartbeat = 1;
    DemoRun branch1(folder, QString(), {}, heartbeat);
    DemoRun branch2(folder, QString(), {QStringLiteral("--network"), DemoSetup::networkDescription(2)}, heartbeat);
    for (DemoRun *run : {&branch1, &branch2})
        QVERIFY2(run->waitUntil([&] { return run->log().contains(QLatin1String("this console runs the queues")); }, 30000),
                 qPrintable(run->log()));

    addSettledSale(store, 9201, 1);
    addSettledSale(store, 9202, 2);
    addOpenOrder(store, 9301, 1);
    addOpenOrder(store, 9302, 2);
    const auto printed = [](DemoRun &run, int filial, const QStringList &documents) {
        return run.waitUntil([&] {
            const QStringList pdfs = run.pdfs(filial);
            return std::all_of(documents.cbegin(), documents.cend(),
                               [&](const QString &d) { return !pdfs.filter(d).isEmpty(); });
        }, 30000);
    };
    QVERIFY2(printed(branch1, 1, {"1_1-9201", "1_2-9301"}), qPrintable(branch1.log()));
    QVERIFY2(printed(branch2, 2, {"1_1-9202", "1_2-9302"}), qPrintable(branch2.log()));

    // Each once, and never the other branch's.
    const QStringList first = branch1.pdfs(1);
    const QStringList second = branch2.pdfs(2);
    for (const char *other : {"-9202", "-9302"})
        QCOMPARE(first.filter(QString::fromLatin1(other)).size(), 0);
    for (const char *other : {"-9201", "-9301"})
        QCOMPARE(second.filter(QString::fromLatin1(other)).size(), 0);
    for (const char *document : {"1_1-9201", "1_2-9301"})
        QCOMPARE(first.filter(QString::fromLatin1(document)).size(), 1);
    for (const char *document : {"1_1-9202", "1_2-9302"})
        QCOMPARE(second.filter(QString::fromLatin1(document)).size(), 1);
    QCOMPARE(store.query(QStringLiteral("Select Ordem_Filial From VX_Principal..VX_Bandeli_Registros Where Ordem_Registro = 9302"))
                 .value(0, QStringLiteral("Ordem_Filial")).toInt(), 2);

    // Both consoles, with their queues.
    auto [code, text] = status(folder);
    QCOMPARE(code, 0);
    for (int filial : {1, 2}) {
        const QString line = statusLine(text, filial);
        QVERIFY2(line.contains(QLatin1String("[ok]")) && line.contains(QLatin1String("Guia 1: imprimindo"))
                     && line.contains(QLatin1String("Guia 2: imprimindo")),
                 qPrintable(text));
    }

    // Branch 1's console killed: branch 2 prints on, and the status command
    // reports branch 1 stale once three heartbeats are missed.
    branch1.kill();
    addSettledSale(store, 9204, 2);
    QVERIFY2(printed(branch2, 2, {"1_1-9204"}), qPrintable(branch2.log()));
    QDeadlineTimer deadline(20000);
    do {
        std::tie(code, text) = status(folder);
    } while (code != 6 && !deadline.hasExpired() && (QTest::qWait(500), true));
    QCOMPARE(code, 6);
    QVERIFY2(statusLine(text, 1).contains(QLatin1String("[SEM SINAL")), qPrintable(text));
    QVERIFY2(statusLine(text, 2).contains(QLatin1String("[ok]")), qPrintable(text));
}

// The program is killed (SIGKILL) the moment a new PDF appears, ten times,
// and started again each time: between the file and the entry's mark, the
// restart must find the file and mark the entry rather than print it again.
void TestAppDemo::killedTheMomentAPdfAppearsTenTimes()
{
    if (qEnvironmentVariableIsEmpty("BANDELI_SOAK"))
        QSKIP("eleven runs of the program, two minutes; ctest -L soak runs it");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    Conexao store;
    quietStore(folder, store);
    const QStringList before = printedEntries(folder);
    constexpr int sales = 20;
    for (qint64 ordem = 9301; ordem < 9301 + sales; ++ordem)
        addSettledSale(store, ordem);
    const QString pending = QStringLiteral(
        "Select Count(*) N From VX_Principal..VX_Bandeli_Registros Where Template_Tipo = '1_1' "
        "and Ordem_Registro >= 9301 and Impresso Is Null");
    const auto allPrinted = [&] {
        return store.query(pending).value(0, QStringLiteral("N")).toInt() == 0
            && printedEntries(folder).size() >= before.size() + sales;
    };

    int kills = 0;
    for (int run = 0; run < 30 && kills < 10 && !allPrinted(); ++run) {
        DemoRun program(folder);
        const qsizetype seen = program.pdfs().size();
        QDeadlineTimer deadline(60000);
        while (program.pdfs().size() == seen && program.running() && !deadline.hasExpired())
            QTest::qSleep(1);
        if (program.pdfs().size() == seen)
            break; // nothing more to print
        program.kill();
        ++kills;
    }
    QCOMPARE(kills, 10);

    // A last run prints what is left and marks every entry.
    DemoRun last(folder);
    QVERIFY2(last.waitUntil(allPrinted, 90000), qPrintable(last.log()));
    last.waitUntil([] { return false; }, 3000);
    const QStringList documents = printedEntries(folder);
    QVERIFY2(duplicates(documents).isEmpty(), qPrintable(duplicates(documents).join(u' ')));
    QCOMPARE(documents.size(), before.size() + sales);
}

// A burst of sales settles before each start; while the program drains it
// it gets SIGTERM at a random moment, six times, and is started again each
// time. Each run ends by itself with status 0 within 20 s, and in the end
// every sale is printed exactly once. The time from the signal to the end
// is printed (median and longest) for the README.
void TestAppDemo::sigtermSixTimesDuringABurst()
{
    if (qEnvironmentVariableIsEmpty("BANDELI_SOAK"))
        QSKIP("seven runs of the program through bursts of sales; ctest -L soak runs it");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Banco"));
    Conexao store;
    quietStore(folder, store);
    const QStringList before = printedEntries(folder);
    constexpr int runs = 6;
    constexpr int burst = 50;
    constexpr qint64 first = 20001;
    const QString pendingSql = QStringLiteral(
        "Select Count(*) N From VX_Principal..VX_Bandeli_Registros Where Template_Tipo = '1_1' "
        "and Ordem_Registro >= %1 and Impresso Is Null").arg(first);
    const QString queuedSql = QStringLiteral(
        "Select Count(*) N From VX_Principal..VX_Bandeli_Registros Where Template_Tipo = '1_1' "
        "and Ordem_Registro >= %1").arg(first);
    const auto count = [&](const QString &sql) { return store.query(sql).value(0, QStringLiteral("N")).toInt(); };

    // Random moments, from a seed the failure messages name.
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator moments(seed);
    QList<qint64> endings;
    QStringList leftAtSignal;
    for (int run = 0; run < runs; ++run) {
        store.startTransaction();
        for (qint64 ordem = first + run * burst; ordem < first + (run + 1) * burst; ++ordem)
            addSettledSale(store, ordem);
        store.commit();
        DemoRun program(folder);
        const qsizetype seen = program.pdfs().size();
        // Into the drain, at a random point of it (after 1 to 25 of its 50
        // prints) and a random moment between two prints.
        const int into = 1 + int(moments.bounded(25));
        QVERIFY2(program.waitUntil([&] { return program.pdfs().size() >= seen + into; }, 60000), qPrintable(program.log()));
        program.waitUntil([] { return false; }, int(moments.bounded(300)));
        QVERIFY2(program.running(), qPrintable(program.log()));
        leftAtSignal << QString::number((run + 1) * burst - (printedEntries(folder).size() - before.size()));
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        program.terminate();
        const int status = program.finished(20000);
        endings << sinceSignal.elapsed();
        QVERIFY2(status == 0, qPrintable(QStringLiteral("run %1 (seed %2): status %3\n%4")
                                             .arg(run)
                                             .arg(seed)
                                             .arg(status)
                                             .arg(program.log().right(3000))));
        QVERIFY2(program.log().contains(QLatin1String("ended: claim and lock released")), qPrintable(program.log().right(3000)));
    }
    QList<qint64> sorted = endings;
    std::sort(sorted.begin(), sorted.end());
    QStringList each;
    for (qint64 ms : std::as_const(endings))
        each << QString::number(ms);
    qInfo("SIGTERM to exit during the bursts: median %lld ms, longest %lld ms (each: %s; seed %u; sales not yet "
          "printed at each signal: %s)",
          (sorted.at(2) + sorted.at(3)) / 2, sorted.last(), qPrintable(each.join(u' ')), seed,
          qPrintable(leftAtSignal.join(u' ')));

    const auto allPrinted = [&] {
        return count(queuedSql) == runs * burst && count(pendingSql) == 0
            && printedEntries(folder).size() >= before.size() + runs * burst;
    };
    DemoRun last(folder);
    QVERIFY2(last.waitUntil(allPrinted, 120000), qPrintable(last.log().right(3000)));
    last.waitUntil([] { return false; }, 3000);
    const QStringList documents = printedEntries(folder);
    QVERIFY2(duplicates(documents).isEmpty(), qPrintable(duplicates(documents).join(u' ')));
    QCOMPARE(documents.size(), before.size() + runs * burst);
}

QTEST_GUILESS_MAIN(TestAppDemo)
#include "tst_app_demo.moc"
