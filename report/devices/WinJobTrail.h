#pragma once

#include "util/Spooler.h"

#include <QString>

// What became of one print job in the Windows spooler, told from the looks
// the job follower had at it (one a second).
//
// Windows keeps a job only while it is not done: a printed job is deleted
// at once (unless the printer keeps printed documents), so the usual end of
// a job is that it is no longer there, and whether it printed has to be
// judged from what was seen before. The rule:
//
// - Printed: a look showed it printed (JOB_STATUS_PRINTED, _COMPLETE, sent
//   to the device; _RETAINED, kept after printing) or every page of it
//   counted printed. The spooler deletes a printed job as its last step,
//   so a deletion seen with or after that is the normal end.
// - Canceled: a look showed it being deleted (JOB_STATUS_DELETING,
//   _DELETED) before it showed printed. The spooler deletes a job it has
//   not printed only when someone asks it to: the print queue window, or
//   a program acting for a person. Pages already out are told.
// - Canceled: it is gone, its last look found it where it could not print
//   (the printer paused, offline or in error, or the job itself paused or
//   in error) and the printer still cannot print: nothing can have printed
//   it in between.
// - Printed, as a print counted before jobs were followed: it is gone
//   after any other last look (waiting or printing on a printer that
//   prints). A job a person deleted within one look of the previous one
//   cannot be told from a job that printed in that second, nor a job in
//   error deleted after its printer came back from one that printed then;
//   a wrong "cancelled" would leave a printed document unmarked and invite
//   a second copy, so doubt counts as printed.
//
// While the job is there: held by the printer or by itself (paused, error,
// offline, out of paper, blocked, waiting for a person) is Stopped with
// the reason; printing is Processing; anything else (spooling, waiting its
// turn) is Pending.
//
// Platform-free: it reads the spooler's status bits and page counts that
// the Windows calls (WinJobSpooler) hand it.
namespace WinSpooler {

// One look at a job: JOB_INFO_1's Status, PagesPrinted and TotalPages, and
// whether its printer kept jobs from printing at that moment
// (printerProblem not empty).
struct JobLook {
    quint32 status = 0;
    int pagesPrinted = 0;
    int totalPages = 0;
    bool printerBlocked = false;
};

class JobTrail {
public:
    void seen(const JobLook &look);
    // The spooler no longer has the job; printerBlockedNow: its printer
    // keeps jobs from printing now.
    void gone(bool printerBlockedNow);

    Spooler::Job::State state() const;
    // Why it stops or what its cancel left: the store's words, empty
    // while it prints or once it printed.
    QString reason() const;
    bool finished() const;

private:
    JobLook m_last;
    bool m_printed = false;
    bool m_deleted = false;  // seen being deleted before it showed printed
    bool m_printing = false; // seen printing or with pages out
    bool m_gone = false;
    bool m_goneUnprintable = false;
    int m_pagesOut = 0;
    int m_pages = 0;
};

} // namespace WinSpooler
