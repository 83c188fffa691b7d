// Start-up of the program until it is ready: from the process's start until
// its main window has started the queues (the log line "queue 2 runs"), on
// the demo store in a folder of its own, on the offscreen platform. Each
// iteration starts the program afresh and reads, at that moment, the wall
// time and the CPU time of all its threads (/proc/<pid>/task/*/schedstat,
// in nanoseconds); the program is then ended. The first start, which
// creates the demo store, is not counted.
//
//   bandeli_bench_startup --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//   bandeli_bench_startup --bandeli_program=<another build's bandeli>   the same for that build

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstring>

#include <signal.h>

namespace {
QString program = QStringLiteral(BANDELI_PROGRAM_PATH);
constexpr int readyGiveUpMs = 60000;

// CPU time of every thread of the process so far, in seconds.
double cpuSecondsOf(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    qint64 nanoseconds = 0;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            nanoseconds += stat.readAll().split(' ').value(0).toLongLong();
    }
    return double(nanoseconds) / 1e9;
}

class Start {
public:
    explicit Start(const QString &folder) : m_log(QDir(folder).filePath(QStringLiteral("bandeli.log")))
    {
        QFile::remove(m_log);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--demo"), folder, QStringLiteral("--log-file"), m_log});
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
    }
    ~Start()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(10000);
        }
    }

    // Starts the program and waits until it is ready: false when it ended
    // or did not get there in time.
    bool ready()
    {
        m_clock.start();
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        QFile log(m_log);
        QByteArray text;
        while (m_clock.elapsed() < readyGiveUpMs && m_process.state() == QProcess::Running) {
            if (!log.isOpen())
                log.open(QIODevice::ReadOnly);
            if (log.isOpen())
                text += log.readAll();
            if (text.contains("queue 2 runs") || text.contains("queue 2 has no printer")) {
                m_cpu = cpuSecondsOf(m_process.processId());
                m_wall = double(m_clock.nsecsElapsed()) / 1e9;
                return true;
            }
            QThread::usleep(200);
        }
        return false;
    }
    double wall() const { return m_wall; }
    double cpu() const { return m_cpu; }

private:
    QString m_log;
    QProcess m_process;
    QElapsedTimer m_clock;
    double m_wall = 0;
    double m_cpu = 0;
};

void startupToReady(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("demo"));
    {
        Start first(folder); // creates the store
        if (!first.ready()) {
            state.SkipWithError("the program did not get ready");
            return;
        }
    }
    double cpu = 0;
    for (auto _ : state) {
        Start start(folder);
        if (!start.ready()) {
            state.SkipWithError("the program did not get ready");
            break;
        }
        state.SetIterationTime(start.wall());
        cpu += start.cpu();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
}
}

BENCHMARK(startupToReady)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray programFlag = "--bandeli_program=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], programFlag.constData(), size_t(programFlag.size())) == 0) {
            program = QString::fromLocal8Bit(argv[i] + programFlag.size());
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
