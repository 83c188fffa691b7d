#pragma once

#include <functional>

class QObject;

// A wait of a queue before it goes on. It does not block: the event loop
// runs meanwhile (windows paint, clicks, keys and the other queue's timers
// are handled), and `done` runs on the caller's thread once the time has
// passed, unless `context` is gone by then. The caller keeps its own work
// from running until `done`. Tests install a pause that they end
// themselves, or one that ends at once.
class Pause {
public:
    virtual ~Pause() = default;
    virtual void start(int milliseconds, QObject *context, std::function<void()> done);

    static Pause &current();
    static void install(Pause *pause); // not owned; nullptr restores the real one
};

// Ends every pause at once and counts them.
class CountingPause : public Pause {
public:
    void start(int milliseconds, QObject *context, std::function<void()> done) override;
    int calls = 0;
    long long total = 0;
};

// Holds each pause until the test ends it.
class ManualPause : public Pause {
public:
    void start(int milliseconds, QObject *context, std::function<void()> done) override;
    bool running() const { return static_cast<bool>(m_done); }
    int lastMilliseconds() const { return m_milliseconds; }
    // Ends the pause that runs, as its time having passed would.
    void finish();

private:
    std::function<void()> m_done;
    int m_milliseconds = 0;
};
