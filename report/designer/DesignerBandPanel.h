#pragma once

#include "DesignerRefs.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;

// The template's bands: added by kind (a detail may also get child
// bands), removed, and given a height and, for a detail, its data view.
// Adding or removing announces structureChanged(); height and view edits
// announce changed().
class DesignerBandPanel : public QWidget {
    Q_OBJECT
public:
    explicit DesignerBandPanel(QWidget *parent = nullptr);

    void setTemplate(ReportTemplate *report); // not owned
    void load();

    DesignerBandRef currentBand() const;
    void setCurrentBand(const DesignerBandRef &band);

    // A band of this kind at the end of its kind (a child when `asChild`
    // and the current band is a top detail). Returns where it went.
    DesignerBandRef addBand(ReportBand::Kind kind, bool asChild = false);
    // Removes a band; a group's header or footer removes the whole group.
    void removeBand(const DesignerBandRef &band);
    // A group on a column of the current detail band (or of the detail
    // that owns the current group band), inside its other groups. Returns
    // the new group's header; invalid when no detail is chosen.
    DesignerBandRef addGroup(const QString &column);

signals:
    void changed();
    void structureChanged();
    void currentBandChanged();

private:
    void showBand();

    ReportTemplate *m_report = nullptr;
    QList<DesignerBandRef> m_order;
    QLineEdit *m_groupColumn = nullptr;
    bool m_loading = false;
    QListWidget *m_list;
    QComboBox *m_kind;
    QDoubleSpinBox *m_height;
    QComboBox *m_view;
};
