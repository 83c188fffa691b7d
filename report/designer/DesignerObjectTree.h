#pragma once

#include "DesignerRefs.h"

#include <QTreeWidget>

// The report's objects as a tree: each band in the order shown, with its
// elements under it. Choosing elements here chooses them on the page and
// the other way round; the box beside an element shows or hides it on the
// page while designing (the print is not affected, nothing is saved).
class DesignerObjectTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignerObjectTree(QWidget *parent = nullptr);

    // Lists the template's bands and elements again (not owned; must
    // outlive the tree's next rebuild). Hidden elements stay unticked.
    void rebuild(const ReportTemplate *report, const QList<DesignerElementRef> &hidden);
    // Marks the elements chosen on the page, without announcing it.
    void showSelection(const QList<DesignerElementRef> &refs);
    QTreeWidgetItem *itemFor(const DesignerElementRef &ref) const;

signals:
    void elementsChosen(const QList<DesignerElementRef> &refs);
    void visibilityChanged(const DesignerElementRef &ref, bool visible);

private:
    QList<QPair<QTreeWidgetItem *, DesignerElementRef>> m_items;
    bool m_filling = false;
};
