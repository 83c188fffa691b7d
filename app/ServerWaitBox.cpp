/*
 * Runs the retry countdown of the server wait box. waitAgain() takes a new generation, starts the
 * one-second tick that only rewrites the text, and schedules the real retry through Pause. That
 * retry fires only if its generation is still current; a button click and stop() both bump the
 * generation and so cancel it. Each button maps to one of retryNow, chooseAnother or closeProgram.
 */
#include "ServerWaitBox.h"

#include "util/Pause.h"

#include <QPushButton>

namespace {
const QString boxTitle = QStringLiteral("Bandeli: aguardando o servidor");
const QString waitingText = QStringLiteral(
    "O servidor da rede \"%1\" ainda não responde. Isso é comum logo depois de ligar a estação ou o servidor.\n\n"
    "O Bandeli tenta de novo em %2 s. Se a rede estiver errada, escolha outra.\n\n"
    "Mensagem do sistema: %3");
}

ServerWaitBox::ServerWaitBox(QWidget *parent) : QMessageBox(parent)
{
    setObjectName(QStringLiteral("serverWaitBox"));
    setIcon(QMessageBox::Warning);
    setWindowTitle(boxTitle);
    setWindowModality(Qt::WindowModal);
    m_tryNow = addButton(tryNowText, QMessageBox::AcceptRole);
    m_choose = addButton(chooseText, QMessageBox::ActionRole);
    m_close = addButton(closeText, QMessageBox::RejectRole);
    setDefaultButton(static_cast<QPushButton *>(m_tryNow));
    // Escape means "choose another network", not closing the program.
    setEscapeButton(m_choose);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        // Counts down to zero and stops there; the retry itself comes from the Pause callback, not
        // from this count.
        if (m_secondsLeft > 0)
            --m_secondsLeft;
        showText();
    });
    // Queued: the box closes itself after a click, and a try that fails
    // again must find it closed to open it once more.
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton *button) {
        // Voids the pending retry: if waitAgain() took generation 3, the click makes it 4, and the
        // callback then sees 3 != 4 and does nothing.
        ++m_generation;
        m_tick.stop();
        if (button == m_tryNow)
            emit retryNow();
        else if (button == m_choose)
            emit chooseAnother();
        else
            emit closeProgram();
    }, Qt::QueuedConnection);
}

void ServerWaitBox::waitAgain(const QString &network, const QString &reason)
{
    m_network = network;
    m_reason = reason;
    m_secondsLeft = retrySeconds;
    // Each call takes a fresh generation, so a retry still pending from an earlier call can no
    // longer fire.
    const int generation = ++m_generation;
    showText();
    m_tick.start();
    Pause::current().start(retrySeconds * 1000, this, [this, generation] {
        if (generation != m_generation)
            return;
        m_tick.stop();
        emit retryNow();
    });
    // A box already shown only gets new text and a new countdown; open() shows it window-modal
    // without blocking the caller.
    if (!isVisible())
        open();
}

void ServerWaitBox::stop()
{
    ++m_generation;
    m_tick.stop();
    hide();
}

void ServerWaitBox::showText() { setText(waitingText.arg(m_network).arg(m_secondsLeft).arg(m_reason)); }
