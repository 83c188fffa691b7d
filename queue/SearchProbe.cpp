/*
 * Each look runs the queue's statement, flattens every row's columns into one list and compares it
 * with the last answer, calling moved only when the two differ.
 */
#include "SearchProbe.h"

#include "connection/Conexao.h"
#include "util/AppError.h"
#include "util/HandlerGuard.h"

#include <utility>

SearchProbe::SearchProbe(Conexao &conexao, Hooks hooks, QObject *parent)
    : QObject(parent), m_conexao(conexao), m_hooks(std::move(hooks))
{
    connectTimer(m_timer, intervalMs, this, [this] { look(); });
}

void SearchProbe::start()
{
    // Clearing the last answer makes the first look after start only record.
    m_last.reset();
    m_timer.start();
}

void SearchProbe::stop()
{
    m_timer.stop();
}

void SearchProbe::look()
{
    if (!m_hooks.mayLook())
        return;
    QStringList answer;
    try {
        // Counted before the query runs, so failed looks count too.
        ++m_looks;
        const ResultSet rows = m_conexao.query(m_hooks.statement());
        for (int row = 0; row < rows.rowCount(); ++row)
            for (const QString &column : rows.columns())
                answer << rows.text(row, column);
    } catch (const AppError &) {
        // After a failure the next good look only records, so it cannot report a move.
        m_last.reset();
        return;
    }
    const bool moved = m_last && *m_last != answer;
    m_last = std::move(answer);
    if (moved)
        m_hooks.moved();
}
