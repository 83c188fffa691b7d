#pragma once

#include "report/PageSetup.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;

// Paper, orientation and margins of the template's page. Roll paper is
// offered at its two usual widths and may be given any other. Edits go
// into the page at once and are announced with changed().
class DesignerPagePanel : public QWidget {
    Q_OBJECT
public:
    explicit DesignerPagePanel(QWidget *parent = nullptr);

    void setPage(PageSetup *page); // not owned
    // Selects a paper entry by its text ("A4", "Bobina 80 mm", ...), as a user would.
    bool choosePaper(const QString &entry);

signals:
    void changed();

private:
    void load();
    void store();

    PageSetup *m_page = nullptr;
    bool m_loading = false;
    QComboBox *m_paper;
    QComboBox *m_orientation;
    QDoubleSpinBox *m_width, *m_height;
    QDoubleSpinBox *m_left, *m_top, *m_right, *m_bottom;
};
