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
    // Logs the notice and hands it to the sink (the main window's strip).
    void notice(const QString &text) override;
    void setNoticeSink(std::function<void(const QString &)> sink) { m_noticeSink = std::move(sink); }

    // True when boxes can be seen on this platform.
    static bool canShowBoxes();

    // The boxes as they are shown, wide enough for their titles; kept apart
    // so that they can be looked at without running their loops.
    static std::unique_ptr<QMessageBox> makeBox(DialogIcon icon, const QString &text, const QString &title,
                                                QMessageBox::StandardButtons buttons);
    static std::unique_ptr<QMessageBox> makeQuestionBox(const QString &text, const QString &title);

private:
    LoggingDialogs m_headless;
    std::function<void(const QString &)> m_noticeSink;
};
