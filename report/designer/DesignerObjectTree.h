#pragma once

#include "DesignerRefs.h"

#include <QTreeWidget>

// The report's objects as a tree: each band in the order shown, with its
// elements under it. Choosing elements here chooses them on the page and
// the other way round; the box beside an element shows or hides it on the
// page while designing (the print is not affected, nothing is saved).
// A band or an element is renamed in place (F2 or a double click); the
// name is stored with the template and shown before what the object is.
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
    QTreeWidgetItem *itemFor(const DesignerBandRef &ref) const;
    // What a named object is called in the tree: its name, then what it is.
    static QString caption(const QString &name, const QString &what);

signals:
    void elementsChosen(const QList<DesignerElementRef> &refs);
    void visibilityChanged(const DesignerElementRef &ref, bool visible);
    // Given after the edit has ended (queued), so the tree may be rebuilt.
    void elementRenamed(const DesignerElementRef &ref, const QString &name);
    void bandRenamed(const DesignerBandRef &ref, const QString &name);

private:
    friend class DesignerNameDelegate;
    void nameEdited(const QModelIndex &index, const QString &name);

    QList<QPair<QTreeWidgetItem *, DesignerElementRef>> m_items;
    QList<QPair<QTreeWidgetItem *, DesignerBandRef>> m_bandItems;
    bool m_filling = false;
};
