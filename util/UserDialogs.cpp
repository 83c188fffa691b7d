/*
 * Holds the process-wide dialog implementation and the default behaviour that subclasses inherit.
 * current() returns a file-local LoggingDialogs until install() sets another. The defaults for
 * notice, errorBox, lastingNotice and choose write to the log and give the default answer.
 */
#include "UserDialogs.h"

#include "Log.h"

namespace {
LoggingDialogs loggingDialogs;
// Not owned; install(nullptr) makes current() fall back to loggingDialogs.
UserDialogs *installedDialogs = nullptr;
}

UserDialogs &UserDialogs::current() { return installedDialogs ? *installedDialogs : loggingDialogs; }
void UserDialogs::install(UserDialogs *dialogs) { installedDialogs = dialogs; }

void LoggingDialogs::message(const QString &text, const QString &title, DialogIcon)
{
    // The title "Aviso" with the text "x" logs box "Aviso": x, and an empty title logs box: x.
    logLine(QStringLiteral("box%1: %2").arg(title.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(title), text));
}

bool LoggingDialogs::question(const QString &text, const QString &title)
{
    logLine(QStringLiteral("question \"%1\": %2 -> Yes").arg(title, text));
    return true;
}

void UserDialogs::notice(const QString &text) { logLine(QStringLiteral("notice: %1").arg(text)); }

void UserDialogs::errorBox(const QString &text, std::function<void()> closed)
{
    message(text, QString(), DialogIcon::Error);
    // Runs only when a callback was given, right after message() returns.
    if (closed)
        closed();
}

void UserDialogs::lastingNotice(const QString &text)
{
    logLine(text.isEmpty() ? QStringLiteral("lasting notice cleared") : QStringLiteral("lasting notice: %1").arg(text));
}

int UserDialogs::choose(const QString &text, const QString &title, const QStringList &buttons, int defaultButton,
                        int escapeButton)
{
    Q_UNUSED(escapeButton);
    // value() gives an empty string when defaultButton is not a valid index.
    logLine(QStringLiteral("question \"%1\": %2 -> %3").arg(title, text, buttons.value(defaultButton)));
    return defaultButton;
}

bool UserDialogs::riskyQuestion(const QString &text, const QString &title)
{
    // "Não" is index 1 and is both the default and the escape button, so the logging default
    // answers false.
    return choose(text, title, {QStringLiteral("Sim"), QStringLiteral("Não")}, 1, 1) == 0;
}
