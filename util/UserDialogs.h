#pragma once

#include <QString>
#include <QStringList>

#include <QList>

#include <functional>
#include <utility>

enum class DialogIcon { None, Information, Warning, Error, Question };

// Message and question boxes, behind a seam. The windows install a
// widget-backed implementation; without one (tests, a machine without a
// display) every box is written to the log and answered as a person
// pressing its default button would.
class UserDialogs {
public:
    virtual ~UserDialogs() = default;

    // A box with one OK button. Returns when the user dismissed it.
    virtual void message(const QString &text, const QString &title = QString(),
                         DialogIcon icon = DialogIcon::None) = 0;
    // A Yes/No box with the question icon. True on Yes.
    [[nodiscard]] virtual bool question(const QString &text, const QString &title) = 0;
    // The same for what cannot be undone (deleting, replacing): "Não" is
    // the default button, so Enter, like Escape, keeps things as they are.
    // The default implementation asks through choose() with "Não" as its
    // default and escape button.
    [[nodiscard]] virtual bool riskyQuestion(const QString &text, const QString &title);
    // A box with one button per text, in this order. Returns the index of
    // the button pressed; Escape or closing the box presses escapeButton.
    // The default implementation logs the box and presses defaultButton.
    [[nodiscard]] virtual int choose(const QString &text, const QString &title, const QStringList &buttons, int defaultButton,
                       int escapeButton);
    // A notice that does not block (shown in the main window's strip,
    // timers keep running). Every notice is also written to the log.
    virtual void notice(const QString &text);
    // An error box that does not wait for its OK: the caller goes on at
    // once; `closed` runs when the user has dismissed it. Without a real
    // box it is a message() that closes at once.
    virtual void errorBox(const QString &text, std::function<void()> closed);
    // A notice that stays until it is replaced or cleared (empty text);
    // logged like a notice.
    virtual void lastingNotice(const QString &text);

    static UserDialogs &current();
    static void install(UserDialogs *dialogs); // not owned; nullptr restores the logging one
};

// Logs each box; questions get the default button (Yes).
class LoggingDialogs : public UserDialogs {
public:
    void message(const QString &text, const QString &title, DialogIcon icon) override;
    bool question(const QString &text, const QString &title) override;
};

// For tests: records every box and answers questions from a queue
// (Yes when the queue is empty).
class ScriptedDialogs : public UserDialogs {
public:
    void message(const QString &text, const QString &title, DialogIcon icon) override
    {
        Q_UNUSED(icon);
        messages << text;
        titles << title;
    }
    bool question(const QString &text, const QString &title) override
    {
        questions << text;
        titles << title;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    // Answered from the same queue as question(); also listed apart.
    bool riskyQuestion(const QString &text, const QString &title) override
    {
        riskyQuestions << text;
        return question(text, title);
    }
    void notice(const QString &text) override { notices << text; }
    // With holdErrorBoxes, error boxes stay open (as nobody answered them)
    // until closeErrorBoxes().
    void errorBox(const QString &text, std::function<void()> closed) override
    {
        message(text, QString(), DialogIcon::Error);
        if (holdErrorBoxes)
            m_openErrorBoxes.append(std::move(closed));
        else
            closed();
    }
    void closeErrorBoxes()
    {
        const auto boxes = std::exchange(m_openErrorBoxes, {});
        for (const auto &closed : boxes)
            closed();
    }
    void lastingNotice(const QString &text) override
    {
        lasting = text;
        lastingHistory << text;
    }
    bool holdErrorBoxes = false;
    QString lasting;
    QStringList lastingHistory;
    // Answers from choices; escape in the queue stands for the Escape key.
    static constexpr int escape = -1;
    int choose(const QString &text, const QString &title, const QStringList &buttons, int defaultButton,
               int escapeButton) override
    {
        Q_UNUSED(buttons);
        questions << text;
        titles << title;
        const int choice = choices.isEmpty() ? defaultButton : choices.takeFirst();
        return choice == escape ? escapeButton : choice;
    }
    QList<int> choices;
    QStringList messages;
    QStringList questions;
    QStringList riskyQuestions;
    QStringList titles;
    QStringList notices;
    QList<bool> answers;

private:
    QList<std::function<void()>> m_openErrorBoxes;
};
