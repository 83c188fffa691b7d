#pragma once

#include <QObject>

// Keeps every dialog of the program (input prompts, file dialogs, boxes
// made by Qt itself) at least as wide as its title bar needs: the window
// manager cuts a title that does not fit ("Impri… andeli"). Installed on
// the application once, at start.
class DialogTitleWidth : public QObject {
    Q_OBJECT
public:
    static void install();
    // The width a window needs for "title — program" and the title bar's
    // own icon and buttons.
    static int neededWidth(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
