#pragma once

#include "util/UserDialogs.h"

#include <QMessageBox>

#include <functional>
#include <memory>

// Message and question boxes as real windows (QMessageBox). On a platform
// where nobody could see a box (offscreen, minimal), each box is logged and
// answered with its default button instead, as LoggingDialogs does.
//
// A box runs its own event loop: the queues' timers keep firing while it
// is open, as they should.
class WidgetDialogs : public UserDialogs {
public:
    void message(const QString &text, const QString &title, DialogIcon icon) override;
    bool question(const QString &text, const QString &title) override;
    bool riskyQuestion(const QString &text, const QString &title) override;
    int choose(const QString &text, const QString &title, const QStringList &buttons, int defaultButton,
               int escapeButton) override;
    // Logs the notice and hands it to the sink (the main window's strip).
    void notice(const QString &text) override;
    // A box without a modal loop of its own: the handler that raised the
    // error ends at once and nothing waits for the OK.
    void errorBox(const QString &text, std::function<void()> closed) override;
    // Logs it and hands it to the lasting sink (empty text clears it).
    void lastingNotice(const QString &text) override;
    void setNoticeSink(std::function<void(const QString &)> sink) { m_noticeSink = std::move(sink); }
    void setLastingNoticeSink(std::function<void(const QString &)> sink) { m_lastingSink = std::move(sink); }

    // True when boxes can be seen on this platform.
    static bool canShowBoxes();

    // The boxes as they are shown, wide enough for their titles; kept apart
    // so that they can be looked at without running their loops.
    static std::unique_ptr<QMessageBox> makeBox(DialogIcon icon, const QString &text, const QString &title,
                                                QMessageBox::StandardButtons buttons);
    static std::unique_ptr<QMessageBox> makeQuestionBox(const QString &text, const QString &title);
    // "Não" is the default button: Enter and Escape both answer No.
    static std::unique_ptr<QMessageBox> makeRiskyQuestionBox(const QString &text, const QString &title);

private:
    LoggingDialogs m_headless;
    std::function<void(const QString &)> m_noticeSink;
    std::function<void(const QString &)> m_lastingSink;
};
