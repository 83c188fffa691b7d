#pragma once

#include "QueueEntry.h"

#include <QDate>
#include <QString>

#include <optional>

class Conexao;

// The rows of one queue's print jobs in VX_Principal..VX_Bandeli_Trabalhos:
// whether the table can be used at all, a row written before a document is
// handed over, its job, its state and its end, and the daily purge of old
// finished rows. It sends the statements; what they mean for the queue is
// decided by PrintJobs and its follower and reconciliation.
class PrintJobRows {
public:
    PrintJobRows(Conexao &conexao, int guia);
    Q_DISABLE_COPY_MOVE(PrintJobRows)

    Conexao &conexao() const { return m_conexao; }
    int guia() const { return m_guia; }

    // Whether jobs are written to the table; asked of the database once.
    // Where it cannot be used a lasting notice and the log say so. A lost
    // link says nothing about the table: it is thrown, and asked again.
    bool tracking();
    // Writes the row of a print about to be handed over; its key, 0 when
    // the database gave none. Throws AppError.
    qint64 insert(const QueueEntry &entry, const QString &printer, const QString &title);
    // The spooler's job, on the printer it went to, in the given state.
    void setJob(qint64 row, int jobId, const QString &printer, const QString &state);
    // The job found again after a restart (by its title).
    void setJobId(qint64 row, int jobId);
    void setState(qint64 row, const QString &state, const QString &reason);
    // The row's last state: it is finished now.
    void end(qint64 row, const QString &state, const QString &reason);
    // Once a day: deletes the finished rows of every workstation older
    // than the horizon. A failure is logged and tried again tomorrow.
    void purgeOld();

    // The workstation's name, with the branch when it is not 1: two
    // consoles of two branches on one workstation each settle only their
    // own rows.
    QString station() const;

private:
    Conexao &m_conexao;
    int m_guia;
    std::optional<bool> m_tracking;
    QDate m_purgedOn;
};
