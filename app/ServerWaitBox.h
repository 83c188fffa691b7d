#pragma once

#include <QMessageBox>
#include <QTimer>

class QAbstractButton;

// The one box a workstation started at login shows while its server does
// not answer yet: the reason, a countdown to the next try, and "Tentar
// agora", "Escolher outra rede" and "Fechar". It does not block: the chooser
// stays behind it, and the wait between tries is the Pause seam's, so a
// test ends it at once. Each waitAgain() restarts the countdown; a
// countdown that a button or stop() cut short never fires.
class ServerWaitBox : public QMessageBox {
    Q_OBJECT
public:
    static constexpr int retrySeconds = 30;

    explicit ServerWaitBox(QWidget *parent);

    // Shows the box (again) with the network's name and the reason of the
    // last failure, and starts the countdown.
    void waitAgain(const QString &network, const QString &reason);
    // No more tries; the box goes.
    void stop();
    int secondsLeft() const { return m_secondsLeft; }

    QAbstractButton *tryNowButton() const { return m_tryNow; }
    QAbstractButton *chooseButton() const { return m_choose; }
    QAbstractButton *closeButton() const { return m_close; }

    static inline const QString tryNowText = QStringLiteral("Tentar agora");
    static inline const QString chooseText = QStringLiteral("Escolher outra rede");
    static inline const QString closeText = QStringLiteral("Fechar");

signals:
    void retryNow();
    void chooseAnother();
    void closeProgram();

private:
    void showText();

    QAbstractButton *m_tryNow;
    QAbstractButton *m_choose;
    QAbstractButton *m_close;
    QTimer m_tick; // one second, for the countdown's text only
    int m_secondsLeft = 0;
    int m_generation = 0; // the countdown that may still fire
    QString m_network;
    QString m_reason;
};
