#pragma once

// Holding the user-interface thread for a while. The real pause blocks
// everything, timers included, which is what the callers intend; tests
// install one that only counts.
class Pause {
public:
    virtual ~Pause() = default;
    virtual void pause(int milliseconds);

    static Pause &current();
    static void install(Pause *pause); // not owned; nullptr restores the real one
};

class CountingPause : public Pause {
public:
    void pause(int milliseconds) override { ++calls; total += milliseconds; }
    int calls = 0;
    long long total = 0;
};
