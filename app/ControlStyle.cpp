#include "ControlStyle.h"

#include "AppFonts.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>

QDateEdit *ControlStyle::datePicker(QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    picker->setCursor(Qt::PointingHandCursor);
    picker->setFont(AppFonts::tahoma(16));
    return picker;
}

QCheckBox *ControlStyle::checkBox(const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setCursor(Qt::PointingHandCursor);
    box->setFont(AppFonts::pixelFont(AppFonts::msSansSerif(), 9, true));
    return box;
}

QGroupBox *ControlStyle::groupBox(const QString &title, int height, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    group->setFixedHeight(height);
    return group;
}
