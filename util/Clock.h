#pragma once

#include <QDateTime>

// The workstation's clock, behind a seam so tests can fix "today".
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }

    // The clock in use; the system clock unless a test installed another.
    // The installed object is not owned and must outlive its use.
    static Clock &current();
    static void install(Clock *clock);
};

// A clock that stands still at a given time until moved.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(const QDateTime &at) { m_at = at; }
    void advance(qint64 ms) { m_at = m_at.addMSecs(ms); }

private:
    QDateTime m_at;
};
