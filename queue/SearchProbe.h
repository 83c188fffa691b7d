#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class Conexao;

// A cheap look, between a queue's searches, at whether its search may find
// something now: one read-only statement of the queue's whose answer moves
// when a document the search looks for may have appeared or changed (a
// count and the newest time of the chosen day's documents, read from the
// index on the day's column). When the answer differs from the last look's,
// moved runs and the queue searches at once instead of at its next search
// tick; the search keeps its own cadence as the safety net for what the
// look cannot see.
//
// A look runs every intervalMs while the probe is started and the queue
// lets it (mayLook). The first look after start, after forget() or after a
// failed look only records the answer. A look that fails (the link lost,
// the store locked) passes in silence: the search, at its own cadence,
// reports the error. moved runs through the caller's guard (connectTimer)
// like any handler.
class SearchProbe : public QObject {
public:
    static constexpr int intervalMs = 500;

    struct Hooks {
        std::function<QString()> statement;
        std::function<bool()> mayLook;
        std::function<void()> moved;
    };
    SearchProbe(Conexao &conexao, Hooks hooks, QObject *parent = nullptr);

    void start();
    void stop();
    bool running() const { return m_timer.isActive(); }
    // One look, as the timer's tick runs it.
    void look();
    // The next look only records its answer.
    void forget() { m_last.reset(); }

    // Looks sent to the database so far, for the benchmarks.
    qint64 looks() const { return m_looks; }

private:
    Conexao &m_conexao;
    Hooks m_hooks;
    QTimer m_timer;
    std::optional<QStringList> m_last;
    qint64 m_looks = 0;
};
