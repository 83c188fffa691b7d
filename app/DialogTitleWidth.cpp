/*
 * Widens dialogs to fit their title bar when they are shown. One filter, made on the first install
 * call, is installed on the application and so sees the Show event of every object. For a
 * top-level QDialog it raises the minimum width to the bold title, the program's name and the
 * bar's own room.
 */
#include "DialogTitleWidth.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>

namespace {
// Room the window manager takes from the title bar for its own icon and
// buttons, on top of the title's text.
constexpr int titleBarChrome = 150;
}

void DialogTitleWidth::install()
{
    // The static pointer makes any later install call return at once, so the filter is installed
    // only once.
    static DialogTitleWidth *filter = nullptr;
    if (filter)
        return;
    filter = new DialogTitleWidth(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

int DialogTitleWidth::neededWidth(const QWidget *window)
{
    QFont titleFont = window->font();
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(window->windowTitle() + QStringLiteral(" — ")
                                                     + QGuiApplication::applicationDisplayName())
        + titleBarChrome;
}

bool DialogTitleWidth::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow()) {
            const int needed = neededWidth(dialog);
            // This only acts where the dialog's maximum allows the needed width, so a capped
            // dialog is left as it is. For example, a title whose text needs 250 pixels gives 400;
            // a dialog with minimum 300 and maximum 500 then gets 400.
            if (dialog->minimumWidth() < needed && dialog->maximumWidth() >= needed) {
                dialog->setMinimumWidth(needed);
                if (dialog->width() < needed)
                    dialog->resize(needed, dialog->height());
            }
        }
    }
    // The event is never consumed, so the dialog still gets its Show.
    return QObject::eventFilter(watched, event);
}
