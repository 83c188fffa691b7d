#pragma once

#include "queue/ConsoleRoster.h"

#include <QDialog>

#include <functional>

class Conexao;
class QLabel;
class QTimer;
class QTreeWidget;

// "Consoles": every console of the server, grouped by branch, as each one
// reports itself (ConsoleRoster). Within a branch the stale consoles and
// those with a stopped queue come first, marked in red and yellow. It reads
// the table again every refreshMilliseconds while it is open, and at
// "Atualizar". When the table cannot be read, or this console cannot write
// its own row, a line atop says why.
class ConsolesWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int refreshMilliseconds = 30000;

    // ownProblem says why this console's own row could not be written
    // (empty when it was); may be left empty.
    ConsolesWindow(Conexao &conexao, std::function<QString()> ownProblem, QWidget *parent = nullptr);

    // Reads the table again and shows it.
    void refresh();
    // Shows rows read elsewhere (the suites, the README's picture).
    void showRows(const QList<ConsoleRoster::Row> &rows);
    void showProblem(const QString &problem);

    QTreeWidget *tree() const { return m_tree; }
    QLabel *problemLine() const { return m_problem; }

    static inline const QString title = QStringLiteral("Consoles");

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Conexao &m_conexao;
    std::function<QString()> m_ownProblem;
    QLabel *m_problem;
    QLabel *m_summary;
    QTreeWidget *m_tree;
    QTimer *m_refresh;
};
