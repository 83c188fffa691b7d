#pragma once

#include <QString>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QWidget;

// The settings every control of a kind shares in the main window.
class ControlStyle {
public:
    // Hand cursor, "Tahoma" 16 px, a calendar to pick from, dd/MM/yyyy.
    static QDateEdit *datePicker(QWidget *parent);
    // Hand cursor, "MS Sans Serif" 9 px bold.
    static QCheckBox *checkBox(const QString &caption, QWidget *parent);
    static QGroupBox *groupBox(const QString &title, int height, QWidget *parent);
};
