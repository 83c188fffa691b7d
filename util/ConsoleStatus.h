#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

// The console's state at a glance (the tray icon and its tooltip) and the
// desktop notifications, decided from a few facts the window reports:
// each queue's cause of not printing, the link to the server, and whether
// another workstation holds the queues.
//
// Notifications are few by design: one when printing stops for a cause,
// one when it works again. A cause is known by its key (which queue, which
// printer or folder, what kind of trouble), not by its words: the same
// cause again (50 failures of one printer, each naming its own file)
// notifies nothing new, though the tooltip shows the latest words; a cause
// that comes back within `repeatQuietSeconds` of its own notification is
// shown in the state but not notified again, so a printer that fails and
// recovers every few seconds does not make a stream. The clock is
// Clock::current().
class ConsoleStatus : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Printing,      // every running queue prints
        QueueStopped,  // a queue cannot print; cause() says why
        NoConnection,  // the link to the server is lost
        HeldElsewhere, // another workstation runs the queues; this one lists
    };
    static constexpr int repeatQuietSeconds = 10 * 60;

    explicit ConsoleStatus(QObject *parent = nullptr);

    // queueName: "Guia 1" or "Guia 2"; cause: why it does not print, empty
    // once it prints again; key: what the cause is (its printer and kind of
    // trouble), whatever its words; empty: the words themselves.
    void setQueueCause(const QString &queueName, const QString &cause, const QString &key = QString());
    // What the spooler says of a queue's printer when it cannot print
    // ("Impressora Balcao: pausada"), known before any print fails; empty
    // when it is ready. While set it is the queue's cause, so the failures
    // it brings later are not news.
    void setPrinterCause(const QString &queueName, const QString &cause, const QString &key = QString());
    void setConnectionLost(bool lost);
    // holder: the workstation that holds the queues; may be empty.
    void setHeldElsewhere(bool elsewhere, const QString &holder = QString());
    // Why this console could not ask whether it may run the queues (the
    // store unreachable); empty once it could. Both queues stand still.
    void setClaimProblem(const QString &problem);

    Kind kind() const { return m_kind; }
    // One line for the tooltip, in the user's language.
    QString toolTip() const;
    // The cause shown while not printing ("Guia 1: ..."); empty otherwise.
    QString cause() const;

    static inline const QString stoppedTitle = QStringLiteral("Bandeli: impressão parada");
    static inline const QString worksAgainTitle = QStringLiteral("Bandeli: impressão normalizada");
    static inline const QString worksAgainText = QStringLiteral("As filas voltaram a imprimir.");
    static inline const QString noConnectionCause = QStringLiteral("sem conexão com o servidor");

signals:
    void changed();
    void notify(const QString &title, const QString &text);

private:
    void update();

    QString m_causeGuia1;
    QString m_causeGuia2;
    QString m_printerGuia1;
    QString m_printerGuia2;
    QString m_causeKeyGuia1;
    QString m_causeKeyGuia2;
    QString m_printerKeyGuia1;
    QString m_printerKeyGuia2;
    bool m_sameStop = false; // while a printer cause hands over to its failure, or back
    bool m_connectionLost = false;
    bool m_heldElsewhere = false;
    QString m_holder;
    QString m_claimProblem;
    Kind m_kind = Kind::Printing;
    QString m_cause;
    QString m_notifiedKey; // the stop last notified and not yet over
    QHash<QString, QDateTime> m_notifiedAt; // when each cause (by key) was last notified
};
