/*
 * Shows the roster of consoles as a two-level tree: one bold line per branch, with one row per
 * console beneath it. refresh reads ConsoleRoster through the connection and hands the rows to
 * showRows. On an AppError it empties the tree and puts the reason in the red line at the top. The
 * own-problem callback is asked again on each refresh. The timer runs only between showEvent and
 * hideEvent, so a hidden window does not query the server.
 */
#include "ConsolesWindow.h"

#include "util/AppError.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// The order here must match the header labels set in the constructor; ColumnCount is the number of
// columns, not a column itself.
enum Column { Estacao, Estado, Sinal, Guia1, Guia2, Rede, Versao, ColumnCount };

const QColor staleColour(0xf8, 0xd0, 0xd0);
const QColor stoppedColour(0xff, 0xf0, 0xb8);
const QColor endedText(0x80, 0x80, 0x80);

QString branchTitle(const ConsoleRoster::Row &row)
{
    // Example: branch 3 with no name gives "Filial 3"; with the name "Centro" it gives "Filial 3 —
    // Centro".
    return row.filialNome.isEmpty() ? QStringLiteral("Filial %1").arg(row.filial)
                                    : QStringLiteral("Filial %1 — %2").arg(row.filial).arg(row.filialNome);
}
}

ConsolesWindow::ConsolesWindow(Conexao &conexao, std::function<QString()> ownProblem, QWidget *parent)
    : QDialog(parent, Qt::Window), m_conexao(conexao), m_ownProblem(std::move(ownProblem))
{
    setObjectName(QStringLiteral("ConsolesWindow"));
    setWindowTitle(title);
    resize(1200, 360);
    auto *layout = new QVBoxLayout(this);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("consolesProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("QLabel { background: #f8d0d0; color: #6a0000; padding: 4px; }"));
    m_problem->hide();
    m_summary = new QLabel(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("consolesTree"));
    m_tree->setColumnCount(ColumnCount);
    m_tree->setHeaderLabels({QStringLiteral("Estação"), QStringLiteral("Situação"), QStringLiteral("Último sinal"),
                             QStringLiteral("Guia 1"), QStringLiteral("Guia 2"), QStringLiteral("Rede"),
                             QStringLiteral("Versão")});
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setWordWrap(false);
    m_tree->header()->setStretchLastSection(false);
    m_tree->setColumnWidth(Estacao, 120);
    m_tree->setColumnWidth(Estado, 140);
    m_tree->setColumnWidth(Sinal, 110);
    m_tree->setColumnWidth(Guia1, 330);
    m_tree->setColumnWidth(Guia2, 330);
    m_tree->setColumnWidth(Rede, 150);
    m_tree->setColumnWidth(Versao, 60);
    auto *buttons = new QHBoxLayout;
    auto *update = new QPushButton(QStringLiteral("Atualizar"), this);
    auto *close = new QPushButton(QStringLiteral("Fechar"), this);
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(update);
    buttons->addWidget(close);
    layout->addWidget(m_problem);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    connect(update, &QPushButton::clicked, this, &ConsolesWindow::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The timer is only created here. It starts in showEvent, so nothing is read on the timer
    // until the window appears.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(refreshMilliseconds);
    connect(m_refresh, &QTimer::timeout, this, &ConsolesWindow::refresh);
}

void ConsolesWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_refresh->start();
}

void ConsolesWindow::hideEvent(QHideEvent *event)
{
    m_refresh->stop();
    QDialog::hideEvent(event);
}

void ConsolesWindow::refresh()
{
    try {
        showRows(ConsoleRoster::read(m_conexao));
        // After a good read this clears the red line, unless this console has its own problem to
        // report.
        showProblem(m_ownProblem ? m_ownProblem() : QString());
    } catch (const AppError &error) {
        m_tree->clear();
        m_summary->clear();
        QString text = QStringLiteral("Não foi possível ler a lista de consoles (tabela %1): %2")
                           .arg(ConsoleRoster::tableName, error.message());
        // The own problem is added below the read error unless it is empty or the very same text,
        // so one reason is not shown twice.
        const QString own = m_ownProblem ? m_ownProblem() : QString();
        if (!own.isEmpty() && own != text)
            text += QStringLiteral("\n") + own;
        showProblem(text);
    }
}

void ConsolesWindow::showProblem(const QString &problem)
{
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
}

void ConsolesWindow::showRows(const QList<ConsoleRoster::Row> &rows)
{
    // Painting is held off while the tree is rebuilt, and turned back on once every row is in.
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    int stale = 0;
    int stopped = 0;
    QTreeWidgetItem *group = nullptr;
    int groupFilial = 0;
    int groupAttention = 0;
    QString groupTitle;
    // The branch's line spans the columns: its name, and how many of its
    // consoles need a look.
    const auto closeGroup = [&] {
        if (!group)
            return;
        group->setText(Estacao, groupAttention == 0 ? groupTitle
                                : groupAttention == 1
                                ? QStringLiteral("%1: 1 console precisa de atenção").arg(groupTitle)
                                : QStringLiteral("%1: %2 consoles precisam de atenção").arg(groupTitle).arg(groupAttention));
        group->setFirstColumnSpanned(true);
    };
    // A new group line starts whenever the branch number differs from the previous row's. Rows of
    // one branch form one group only as long as ordered keeps them together.
    for (const ConsoleRoster::Row &row : ConsoleRoster::ordered(rows)) {
        if (!group || row.filial != groupFilial) {
            closeGroup();
            group = new QTreeWidgetItem(m_tree);
            groupTitle = branchTitle(row);
            QFont bold = group->font(Estacao);
            bold.setBold(true);
            group->setFont(Estacao, bold);
            group->setExpanded(true);
            groupFilial = row.filial;
            groupAttention = 0;
        }
        const ConsoleRoster::Health health = ConsoleRoster::health(row);
        auto *item = new QTreeWidgetItem(group);
        item->setText(Estacao, row.estacao);
        item->setText(Estado, ConsoleRoster::healthText(row));
        item->setText(Sinal, row.batimento.isValid() ? row.batimento.toString(QStringLiteral("dd/MM HH:mm:ss"))
                                                     : QString());
        // Queue texts are shown only for a running console; otherwise both queue cells stay empty.
        item->setText(Guia1, row.executando ? ConsoleRoster::queueText(row, 1) : QString());
        item->setText(Guia2, row.executando ? ConsoleRoster::queueText(row, 2) : QString());
        item->setText(Rede, row.rede);
        item->setText(Versao, row.versao);
        item->setToolTip(Estacao, ConsoleRoster::line(row));
        // The queue cells repeat their text as a tooltip, because the columns have fixed widths
        // and no word wrap.
        for (int c : {Guia1, Guia2})
            item->setToolTip(c, item->text(c));
        // A default QColor is invalid, so only Stale and Stopped rows get a background. Those two
        // are the only kinds counted toward attention.
        QColor background;
        if (health == ConsoleRoster::Health::Stale) {
            background = staleColour;
            ++stale;
            ++groupAttention;
        } else if (health == ConsoleRoster::Health::Stopped) {
            background = stoppedColour;
            ++stopped;
            ++groupAttention;
        }
        if (background.isValid()) {
            for (int c = 0; c < ColumnCount; ++c)
                item->setBackground(c, background);
            QFont bold = item->font(Estado);
            bold.setBold(true);
            item->setFont(Estado, bold);
        } else if (health == ConsoleRoster::Health::Ended) {
            for (int c = 0; c < ColumnCount; ++c)
                item->setForeground(c, endedText);
        }
    }
    // Labels the last branch, which the loop itself never closes.
    closeGroup();
    m_tree->expandAll();
    m_tree->setUpdatesEnabled(true);
    // Example: 5 rows with 2 stale and 1 stopped give "5 consoles, 2 sem sinal, 1 com fila
    // parada".
    QString summary = rows.size() == 1 ? QStringLiteral("1 console") : QStringLiteral("%1 consoles").arg(rows.size());
    if (stale > 0)
        summary += QStringLiteral(", %1 sem sinal").arg(stale);
    if (stopped > 0)
        summary += stopped == 1 ? QStringLiteral(", 1 com fila parada") : QStringLiteral(", %1 com fila parada").arg(stopped);
    m_summary->setText(summary);
}
