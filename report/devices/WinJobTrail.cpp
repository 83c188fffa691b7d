#include "WinJobTrail.h"

#include "WinSpooler.h"

namespace WinSpooler {

namespace {
constexpr quint32 printedBits = JobStatus::printed | JobStatus::complete | JobStatus::retained;
constexpr quint32 deletedBits = JobStatus::deleting | JobStatus::deleted;
// A job with these bits waits for a person or for its printer.
constexpr quint32 heldBits = JobStatus::paused | JobStatus::error | JobStatus::offline | JobStatus::paperOut
    | JobStatus::blockedQueue | JobStatus::userIntervention;
}

void JobTrail::seen(const JobLook &look)
{
    if (m_gone)
        return;
    m_last = look;
    m_pagesOut = qMax(m_pagesOut, look.pagesPrinted);
    m_pages = qMax(m_pages, look.totalPages);
    if (m_deleted || m_printed)
        return;
    // Printed wins over a deletion in the same look: that is the spooler
    // clearing a job it has printed.
    if ((look.status & printedBits) || (m_pages > 0 && m_pagesOut >= m_pages))
        m_printed = true;
    else if (look.status & deletedBits)
        m_deleted = true;
    if ((look.status & JobStatus::printing) || look.pagesPrinted > 0)
        m_printing = true;
}

void JobTrail::gone(bool printerBlockedNow)
{
    if (m_gone)
        return;
    m_gone = true;
    // A job that was sending its data when its printer reported trouble
    // may still have finished; one held by its own state could not.
    const bool couldNotPrint =
        (m_last.status & heldBits) || (m_last.printerBlocked && !(m_last.status & JobStatus::printing));
    m_goneUnprintable = couldNotPrint && printerBlockedNow;
}

Spooler::Job::State JobTrail::state() const
{
    using State = Spooler::Job::State;
    if (m_deleted)
        return State::Canceled;
    if (m_printed)
        return State::Completed;
    if (m_gone)
        return m_goneUnprintable ? State::Canceled : State::Completed;
    if (m_last.status & heldBits)
        return State::Stopped;
    if (m_last.status & JobStatus::printing)
        return State::Processing;
    return State::Pending;
}

QString JobTrail::reason() const
{
    switch (state()) {
    case Spooler::Job::State::Canceled: {
        QString why = QStringLiteral("excluído da fila de impressão do Windows");
        if (m_pagesOut > 0)
            why += m_pages > 0 ? QStringLiteral("; %1 de %2 páginas já tinham saído").arg(m_pagesOut).arg(m_pages)
                               : QStringLiteral("; %1 páginas já tinham saído").arg(m_pagesOut);
        else if (m_printing)
            why += QStringLiteral("; parte do documento pode ter saído");
        return why;
    }
    case Spooler::Job::State::Stopped: return jobProblem(m_last.status);
    default: return QString();
    }
}

bool JobTrail::finished() const
{
    const Spooler::Job::State now = state();
    return now == Spooler::Job::State::Canceled || now == Spooler::Job::State::Completed;
}

} // namespace WinSpooler
