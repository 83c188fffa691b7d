#include "ControlStyle.h"

#include "AppFonts.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>

namespace {
// Tab leaves the picker at once instead of walking its day, month and year
// (the arrows Left and Right still move between them), so that the
// keyboard goes through the window's controls as the mouse would.
class DatePicker : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};
}

QDateEdit *ControlStyle::datePicker(QWidget *parent)
{
    auto *picker = new DatePicker(parent);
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
