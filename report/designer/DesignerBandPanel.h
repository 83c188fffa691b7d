#pragma once

#include "DesignerRefs.h"

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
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
    void removeBand(const DesignerBandRef &band);

signals:
    void changed();
    void structureChanged();
    void currentBandChanged();

private:
    void showBand();

    ReportTemplate *m_report = nullptr;
    QList<DesignerBandRef> m_order;
    bool m_loading = false;
    QListWidget *m_list;
    QComboBox *m_kind;
    QDoubleSpinBox *m_height;
    QComboBox *m_view;
};
