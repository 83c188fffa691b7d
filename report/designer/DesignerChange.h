#pragma once

#include "report/ReportTemplate.h"

#include <QUndoCommand>

#include <functional>

// One change to the template in the designer, kept on the undo stack as
// the template before and after it. Templates share their texts and image
// data between copies, so a snapshot costs little, and one kind of command
// covers every edit: elements, bands, page, data views and parameters.
//
// Commands with the same merge key that follow each other become one
// (typing into one field, nudging the same elements with the arrow keys),
// so that one undo takes back the whole gesture.
class DesignerChange : public QUndoCommand {
public:
    using Apply = std::function<void(const ReportTemplate &state)>;

    DesignerChange(const QString &text, ReportTemplate before, ReportTemplate after, QString mergeKey, Apply apply)
        : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)),
          m_mergeKey(std::move(mergeKey)), m_apply(std::move(apply))
    {
    }

    static constexpr int mergeableId = 0x4244; // any id other than -1
    int id() const override { return m_mergeKey.isEmpty() ? -1 : mergeableId; }
    bool mergeWith(const QUndoCommand *other) override
    {
        const auto *next = dynamic_cast<const DesignerChange *>(other);
        if (!next || next->m_mergeKey != m_mergeKey)
            return false;
        m_after = next->m_after;
        // A gesture that ends where it began leaves nothing to undo.
        setObsolete(m_after == m_before);
        return true;
    }

    // The window has applied the change already when it pushes the
    // command; the first redo (from the push) has nothing to do.
    void redo() override
    {
        if (m_pushed)
            m_apply(m_after);
        m_pushed = true;
    }
    void undo() override { m_apply(m_before); }

private:
    ReportTemplate m_before;
    ReportTemplate m_after;
    QString m_mergeKey;
    Apply m_apply;
    bool m_pushed = false;
};
