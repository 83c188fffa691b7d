/*
 * Polls the clock each second once started and emits dayChanged with the old and new dates
 * whenever the date differs, a change backward included.
 */
#include "DayRollover.h"

#include "Clock.h"
#include "Log.h"

namespace {
constexpr int checkIntervalMs = 1000;
}

DayRollover::DayRollover(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(checkIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
}

void DayRollover::start()
{
    m_day = Clock::current().today();
    m_timer.start();
}

bool DayRollover::check()
{
    const QDate today = Clock::current().today();
    // check() before start() only records the day and announces nothing.
    if (!m_day.isValid()) {
        m_day = today;
        return false;
    }
    if (today == m_day)
        return false;
    const QDate previous = m_day;
    m_day = today;
    logLine(QStringLiteral("the day changed: %1 -> %2").arg(previous.toString(Qt::ISODate), today.toString(Qt::ISODate)));
    emit dayChanged(previous, today);
    return true;
}
