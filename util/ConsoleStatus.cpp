/*
 * Keeps the facts the window reports, per queue and for the whole console, and after each setter
 * update() works out one kind, cause and notification key. A change of kind or words emits
 * changed(). Stops and recoveries emit notify(), filtered by key: new words for the same stop stay
 * silent, a stop that comes back within the quiet window stays silent, and so does a printer cause
 * handing over to its own failures. m_sameStop is raised only for the one update() call made
 * inside setPrinterCause.
 */
#include "ConsoleStatus.h"

#include "Clock.h"

ConsoleStatus::ConsoleStatus(QObject *parent) : QObject(parent) {}

void ConsoleStatus::setQueueCause(const QString &queueName, const QString &cause, const QString &key)
{
    // Any name other than exactly "Guia 2" is filed under Guia 1.
    const bool guia2 = queueName == QStringLiteral("Guia 2");
    (guia2 ? m_causeGuia2 : m_causeGuia1) = cause;
    (guia2 ? m_causeKeyGuia2 : m_causeKeyGuia1) = cause.isEmpty() ? QString() : key.isEmpty() ? cause : key;
    update();
}

void ConsoleStatus::setPrinterCause(const QString &queueName, const QString &cause, const QString &key)
{
    const bool guia2 = queueName == QStringLiteral("Guia 2");
    (guia2 ? m_printerKeyGuia2 : m_printerKeyGuia1) = cause.isEmpty() ? QString() : key.isEmpty() ? cause : key;
    QString &printer = guia2 ? m_printerGuia2 : m_printerGuia1;
    const QString &failure = guia2 ? m_causeGuia2 : m_causeGuia1;
    // The stop passes between the printer's words and the failures it
    // caused (the failures clear only at the next good print): the same
    // stop, not news.
    m_sameStop = !failure.isEmpty() && printer.isEmpty() != cause.isEmpty();
    printer = cause;
    update();
    // Reset so that the updates of later setters are judged as news again.
    m_sameStop = false;
}

void ConsoleStatus::setConnectionLost(bool lost)
{
    m_connectionLost = lost;
    update();
}

void ConsoleStatus::setHeldElsewhere(bool elsewhere, const QString &holder)
{
    m_heldElsewhere = elsewhere;
    m_holder = elsewhere ? holder : QString();
    update();
}

void ConsoleStatus::setClaimProblem(const QString &problem)
{
    m_claimProblem = problem;
    update();
}

QString ConsoleStatus::cause() const { return m_cause; }

QString ConsoleStatus::toolTip() const
{
    switch (m_kind) {
    case Kind::Printing:
        return QStringLiteral("Bandeli: imprimindo normalmente");
    case Kind::QueueStopped:
        return QStringLiteral("Bandeli: %1").arg(m_cause);
    case Kind::NoConnection:
        return QStringLiteral("Bandeli: sem conexão com o servidor; tenta de novo sozinho");
    case Kind::HeldElsewhere:
        return m_holder.isEmpty()
            ? QStringLiteral("Bandeli: as filas são impressas em outra estação")
            : QStringLiteral("Bandeli: as filas são impressas na estação %1").arg(m_holder);
    }
    return {};
}

void ConsoleStatus::update()
{
    // A lost link explains everything else; a queue's own cause comes next.
    // The printer's own state names a stop better than the failures it
    // causes, and is known first.
    const bool printer1 = !m_printerGuia1.isEmpty();
    const bool printer2 = !m_printerGuia2.isEmpty();
    const QString &guia1 = printer1 ? m_printerGuia1 : m_causeGuia1;
    const QString &guia2 = printer2 ? m_printerGuia2 : m_causeGuia2;
    Kind kind = Kind::Printing;
    QString cause;
    QString key;
    if (m_connectionLost) {
        kind = Kind::NoConnection;
        cause = noConnectionCause;
        key = QStringLiteral("connection");
    } else if (!m_claimProblem.isEmpty()) {
        kind = Kind::QueueStopped;
        cause = QStringLiteral("filas paradas: não foi possível confirmar qual estação as imprime (%1)")
                    .arg(m_claimProblem);
        key = QStringLiteral("claim");
    } else if (m_heldElsewhere) {
        kind = Kind::HeldElsewhere;
    } else if (!guia1.isEmpty()) {
        kind = Kind::QueueStopped;
        cause = QStringLiteral("Guia 1 sem imprimir: %1").arg(guia1);
        key = QStringLiteral("Guia 1|") + (printer1 ? m_printerKeyGuia1 : m_causeKeyGuia1);
    } else if (!guia2.isEmpty()) {
        kind = Kind::QueueStopped;
        cause = QStringLiteral("Guia 2 sem imprimir: %1").arg(guia2);
        key = QStringLiteral("Guia 2|") + (printer2 ? m_printerKeyGuia2 : m_causeKeyGuia2);
    }
    // Taken before the fields change; changed() is needed only when the kind or the words move.
    const bool differs = kind != m_kind || cause != m_cause;
    m_kind = kind;
    m_cause = cause;

    const QDateTime now = Clock::current().now();
    // A key equal to the one notified is the same stop still going, so only its words changed.
    if (!key.isEmpty() && key != m_notifiedKey) {
        const QDateTime last = m_notifiedAt.value(key);
        // E.g. "Guia 1|K" notified at 10:00, cleared, then back at 10:05: 300 s < 600 s, so no
        // notice, and m_notifiedKey stays empty, so its next end brings no "works again" either.
        const bool quiet = last.isValid() && last.secsTo(now) < repeatQuietSeconds;
        // Needs an earlier notice on record: a hand-over with nothing notified yet is tested as a
        // new stop.
        if (m_sameStop && !m_notifiedKey.isEmpty()) {
            m_notifiedKey = key; // its end is still told
        } else if (!quiet) {
            m_notifiedKey = key;
            m_notifiedAt.insert(key, now);
            emit notify(stoppedTitle, cause);
        }
    } else if (kind == Kind::Printing && !m_notifiedKey.isEmpty()) {
        m_notifiedKey.clear();
        emit notify(worksAgainTitle, worksAgainText);
    }
    if (differs)
        emit changed();
}
