/*
 * Shows messages, questions and choices as QMessageBox windows. Every box is built by makeBox,
 * which picks the icon, gives an untitled box the program's name, keeps it on top and widens it to
 * fit its title. Each public method first checks canShowBoxes(); when boxes cannot be seen, it
 * hands the call to the LoggingDialogs member instead. The modal boxes run exec() and are
 * destroyed when their unique_ptr goes out of scope. errorBox shows a non-modal box that deletes
 * itself when it closes. notice and lastingNotice log through the base class, then pass the text
 * to the sinks the owner set.
 */
#include "WidgetDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

namespace {
// DialogIcon::None, and any value not listed, falls through to NoIcon.
QMessageBox::Icon boxIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information: return QMessageBox::Information;
    case DialogIcon::Warning: return QMessageBox::Warning;
    case DialogIcon::Error: return QMessageBox::Critical;
    case DialogIcon::Question: return QMessageBox::Question;
    case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A box without a title takes the program's name, as the platform's boxes do.
QString boxTitle(const QString &title)
{
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

// Room the window manager takes from the title bar for its own icon and
// buttons, on top of the title's text.
constexpr int titleBarChrome = 150;
}

std::unique_ptr<QMessageBox> WidgetDialogs::makeBox(DialogIcon icon, const QString &text, const QString &title,
                                                    QMessageBox::StandardButtons buttons)
{
    auto box = std::make_unique<QMessageBox>(boxIcon(icon), boxTitle(title), text, buttons);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // A box sizes itself to its text; a short question under a long title
    // would have the title cut by the window manager ("Fech… ndeli"). A
    // spacer across the box's grid keeps it as wide as the title needs.
    QFont titleFont = box->font();
    titleFont.setBold(true);
    // The title is measured as the window manager shows it, "title - program", in the box's font
    // made bold, plus titleBarChrome. For example, if "Fechar - Bandeli" measures 120 px, the
    // spacer is 270 px wide.
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(box->windowTitle() + QStringLiteral(" - ")
                                                                     + QGuiApplication::applicationDisplayName())
        + titleBarChrome;
    // The zero-height spacer goes in a new bottom row that spans every column. If the box's layout
    // is not a grid, no spacer is added and the box keeps its own width.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    return box;
}

std::unique_ptr<QMessageBox> WidgetDialogs::makeQuestionBox(const QString &text, const QString &title)
{
    auto box = makeBox(DialogIcon::Question, text, title, QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::Yes);
    return box;
}

std::unique_ptr<QMessageBox> WidgetDialogs::makeRiskyQuestionBox(const QString &text, const QString &title)
{
    auto box = makeBox(DialogIcon::Question, text, title, QMessageBox::Yes | QMessageBox::No);
    // With both the default and the escape button set to No, only a click on Yes returns true.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

bool WidgetDialogs::canShowBoxes()
{
    const QString platform = QGuiApplication::platformName();
    // Boxes need a widget QApplication, not just a core or GUI application, and a real platform.
    return qobject_cast<QApplication *>(QCoreApplication::instance())
        && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void WidgetDialogs::message(const QString &text, const QString &title, DialogIcon icon)
{
    if (!canShowBoxes()) {
        m_headless.message(text, title, icon);
        return;
    }
    makeBox(icon, text, title, QMessageBox::Ok)->exec();
}

bool WidgetDialogs::question(const QString &text, const QString &title)
{
    if (!canShowBoxes())
        return m_headless.question(text, title);
    // Any answer other than Yes, including closing the box, returns false.
    return makeQuestionBox(text, title)->exec() == QMessageBox::Yes;
}

bool WidgetDialogs::riskyQuestion(const QString &text, const QString &title)
{
    if (!canShowBoxes())
        return m_headless.riskyQuestion(text, title);
    return makeRiskyQuestionBox(text, title)->exec() == QMessageBox::Yes;
}

int WidgetDialogs::choose(const QString &text, const QString &title, const QStringList &buttons, int defaultButton,
                          int escapeButton)
{
    if (!canShowBoxes())
        return m_headless.choose(text, title, buttons, defaultButton, escapeButton);
    const auto box = makeBox(DialogIcon::Question, text, title, QMessageBox::NoButton);
    QList<QAbstractButton *> pressed;
    for (const QString &caption : buttons)
        pressed << box->addButton(caption, QMessageBox::ActionRole);
    // QList::value returns null for an index out of range, so -1 or an index past the end sets no
    // default button.
    if (QAbstractButton *button = pressed.value(defaultButton))
        box->setDefaultButton(qobject_cast<QPushButton *>(button));
    box->setEscapeButton(pressed.value(escapeButton));
    box->exec();
    const int index = int(pressed.indexOf(box->clickedButton()));
    // If the box closed without one of the buttons being pressed, indexOf gives -1 and the escape
    // index is returned. For example, with buttons {"A","B","C"} and escape 2, a click on "B"
    // returns 1 and closing the box returns 2.
    return index < 0 ? escapeButton : index;
}

void WidgetDialogs::notice(const QString &text)
{
    UserDialogs::notice(text);
    // Without a sink, the notice is only logged.
    if (m_noticeSink)
        m_noticeSink(text);
}

void WidgetDialogs::errorBox(const QString &text, std::function<void()> closed)
{
    if (!canShowBoxes()) {
        // With no visible box, the callback runs at once, so the work that waits for the box to
        // close still goes on.
        m_headless.message(text, QString(), DialogIcon::Error);
        if (closed)
            closed();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Critical, boxTitle(QString()), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    // The lambda runs on finished, whichever way the box closes. Because the connection's context
    // is the box itself, it ends when the box is deleted on close.
    QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    // show() returns at once, so errorBox returns before the user has pressed OK.
    box->show();
}

void WidgetDialogs::lastingNotice(const QString &text)
{
    UserDialogs::lastingNotice(text);
    if (m_lastingSink)
        m_lastingSink(text);
}
