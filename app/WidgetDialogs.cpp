#include "WidgetDialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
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
}

bool WidgetDialogs::canShowBoxes()
{
    const QString platform = QGuiApplication::platformName();
    return qobject_cast<QApplication *>(QCoreApplication::instance())
        && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void WidgetDialogs::message(const QString &text, const QString &title, DialogIcon icon)
{
    if (!canShowBoxes()) {
        m_headless.message(text, title, icon);
        return;
    }
    QMessageBox box(boxIcon(icon), boxTitle(title), text, QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool WidgetDialogs::question(const QString &text, const QString &title)
{
    if (!canShowBoxes())
        return m_headless.question(text, title);
    QMessageBox box(QMessageBox::Question, boxTitle(title), text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return box.exec() == QMessageBox::Yes;
}

int WidgetDialogs::choose(const QString &text, const QString &title, const QStringList &buttons, int defaultButton,
                          int escapeButton)
{
    if (!canShowBoxes())
        return m_headless.choose(text, title, buttons, defaultButton, escapeButton);
    QMessageBox box(QMessageBox::Question, boxTitle(title), text, QMessageBox::NoButton);
    QList<QAbstractButton *> pressed;
    for (const QString &caption : buttons)
        pressed << box.addButton(caption, QMessageBox::ActionRole);
    if (QAbstractButton *button = pressed.value(defaultButton))
        box.setDefaultButton(qobject_cast<QPushButton *>(button));
    box.setEscapeButton(pressed.value(escapeButton));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    const int index = pressed.indexOf(box.clickedButton());
    return index < 0 ? escapeButton : index;
}

void WidgetDialogs::notice(const QString &text)
{
    UserDialogs::notice(text);
    if (m_noticeSink)
        m_noticeSink(text);
}

void WidgetDialogs::errorBox(const QString &text, std::function<void()> closed)
{
    if (!canShowBoxes()) {
        m_headless.message(text, QString(), DialogIcon::Error);
        if (closed)
            closed();
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Critical, boxTitle(QString()), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QObject::connect(box, &QMessageBox::finished, box, [closed = std::move(closed)] {
        if (closed)
            closed();
    });
    box->show();
}

void WidgetDialogs::lastingNotice(const QString &text)
{
    UserDialogs::lastingNotice(text);
    if (m_lastingSink)
        m_lastingSink(text);
}
