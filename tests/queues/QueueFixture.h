#pragma once

#include "connection/Conexao.h"
#include "connection/SqlEngine.h"
#include "demo/DemoStore.h"
#include "queue/ProgramState.h"
#include "util/Clock.h"
#include "util/Pause.h"
#include "util/UserDialogs.h"
#include "FakePrinting.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// The embedded engine with faults on demand: a statement containing
// `marker` either fails before it runs, or runs and then loses the link
// (as when the server took a write but the answer never came back).
struct Faults {
    enum Kind { None, FailStatement, LoseLinkAfterRun, StoreBusy };
    Kind kind = None;
    QString marker;
    int times = 1; // how many matching statements fail
    // The server is gone: every statement loses the link and no session
    // opens, until it is false again.
    bool serverAway = false;
    // Commits that fail and leave the transaction open (a locked store).
    int failCommits = 0;
};

class FaultyEngine : public SqlEngine {
public:
    FaultyEngine(std::unique_ptr<SqlEngine> inner, Faults &faults) : m_inner(std::move(inner)), m_faults(faults) {}
    void open(const ConnectionSettings &settings) override;
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    ResultSet run(const QString &batch) override;
    void beginTransaction() override { m_inner->beginTransaction(); }
    void commit() override;
    void rollback() override { m_inner->rollback(); }

private:
    std::unique_ptr<SqlEngine> m_inner;
    Faults &m_faults;
};

// Boxes recorded and answered from a script; a test may run something
// while a question is open, as the timers do behind a real box.
class TestDialogs : public ScriptedDialogs {
public:
    bool question(const QString &text, const QString &title) override
    {
        if (duringQuestion)
            duringQuestion();
        return ScriptedDialogs::question(text, title);
    }
    std::function<void()> duringQuestion;
};

// A fresh empty store per test with one person (key 1), the templates of
// the three codes (item ids 11, 12, 21), the seams installed and a
// connection open on it.
class QueueFixture {
public:
    QueueFixture();
    ~QueueFixture();

    Conexao conexao;
    ProgramState state;
    FakePrinting printing;
    TestDialogs dialogs;
    CountingPause pause;
    // The program's clock, which the engine's GetDate() follows too: a
    // fixed morning, far from midnight, moved only by the tests.
    static QDateTime startTime() { return QDateTime(QDate(2026, 3, 14), QTime(10, 0)); }
    FixedClock clock{startTime()};
    Faults faults;

    // Reads one value of the own database or the ERP (null: invalid).
    QVariant scalar(const QString &sql);
    int count(const QString &table, const QString &where = QString());
    ResultSet rows(const QString &sql);
    void exec(const QString &sql);

    // A queue entry written directly (as another writer would); returns
    // its key.
    qint64 addEntry(const QString &templateTipo, qint64 ordemRegistro, const QVariant &gerada,
                    const QVariant &impresso = QVariant(), int prioridade = 0);

private:
    QTemporaryDir m_folder;
};
