#pragma once

#include <QDate>
#include <QObject>
#include <QTimer>

// Notices when the clock's day changes (midnight, or the workstation's
// clock set to another day), so that what showed "today" can follow it.
// Checks the clock seam once a second while started.
class DayRollover : public QObject {
    Q_OBJECT
public:
    explicit DayRollover(QObject *parent = nullptr);

    // Takes the clock's day as the current one and checks from now on.
    void start();
    // Compares the clock's day with the last one seen; emits dayChanged
    // when it differs. Returns whether it did.
    bool check();
    QDate day() const { return m_day; }

    // A date shown by a control after the day changed: one that showed
    // the previous day now shows the new one; any other stays.
    static QDate follow(const QDate &shown, const QDate &previous, const QDate &today)
    {
        return shown == previous ? today : shown;
    }

signals:
    void dayChanged(const QDate &previous, const QDate &today);

private:
    QTimer m_timer;
    QDate m_day;
};
