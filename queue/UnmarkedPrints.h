#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Entries a queue printed whose "printed" mark did not reach the database
// (the store locked, the link lost). The paper is out, so they are never
// printed again: the queue retries the mark at its next tick, before it
// prints anything else. Kept in memory only; see the queues for what a
// restart inside this state means.
class UnmarkedPrints {
public:
    void add(const QString &ordem)
    {
        if (!m_ordens.contains(ordem))
            m_ordens << ordem;
    }
    bool isEmpty() const { return m_ordens.isEmpty(); }
    bool contains(const QString &ordem) const { return m_ordens.contains(ordem); }
    const QStringList &ordens() const { return m_ordens; }

    // Marks each, oldest first. The first mark that throws stops the run:
    // it and those behind it stay, and the error goes on to the caller.
    void retry(const std::function<void(const QString &ordem)> &mark)
    {
        while (!m_ordens.isEmpty()) {
            mark(m_ordens.first());
            m_ordens.removeFirst();
        }
    }

private:
    QStringList m_ordens;
};
