#pragma once

#include "util/Spooler.h"

#include <QRecursiveMutex>

struct _http_s;

// The CUPS scheduler as the program's spooler, through libcups' C API.
//
// A document goes over as one job, streamed from memory as PDF (the one the
// report engine already wrote: nothing is laid out twice and no temporary
// file is left behind by a kill), with the template's page size, copies and
// sides as job options. A queue of the scheduler's own is addressed
// directly: its state is one Get-Printer-Attributes request for the few
// attributes that matter, and the job one Print-Job request that carries
// the document (no job exists until the whole document arrived). Other
// destinations (an instance of the option files, a printer found on the
// network) go through libcups' destination calls. Jobs are then followed by their id (IPP
// Get-Job-Attributes) and, after a restart, found again by their title.
//
// Every call is a short request to the scheduler over a connection of its
// own, bounded by Spooler::requestTimeoutMs; none waits for a printer. A
// scheduler that does not answer makes the printer "not answering"
// (Trouble::NotAnswering). Calls from two threads take turns; the program
// makes them all on one thread of their own (SpoolerThread).
class CupsQueue : public Spooler {
public:
    // `server` is the scheduler's address ("host:port" or a socket's
    // path); empty: the workstation's own.
    explicit CupsQueue(const QString &server = QString());
    ~CupsQueue() override;
    Q_DISABLE_COPY_MOVE(CupsQueue)


    Printer printer(const QString &name) override;
    int submit(const Document &document, QString *error) override;
    Job job(const QString &printer, int id) override;
    Job findJob(const QString &printer, const QString &title, const QDateTime &since) override;

    // The CUPS "media" option of a page: "custom_80x200mm_80x200mm"; the
    // height of a roll is the page's own.
    static QString mediaOption(const QSizeF &pageSizeMm);

    // The program's one CUPS spooler.
    static CupsQueue &instance();

private:
    _http_s *connection();
    void dropConnectionAfterFailure();
    Printer noAnswer();

    QString m_server;
    _http_s *m_http = nullptr;
    QRecursiveMutex m_use;
};
