#pragma once

#include <QString>

// Asks the CUPS scheduler whether a queue takes jobs. Qt's print support
// hands a job over without telling whether the scheduler refused it, so a
// queue that rejects jobs is caught here, before the job is made.
//
// libcups is loaded at run time (Qt's own print support already uses it);
// where it is missing every queue counts as accepting and the answer is
// left to the print system. On Windows the spooler's printer state is
// asked instead (WinSpooler).
class CupsQueue {
public:
    // False with *reason set when the scheduler says the queue rejects jobs.
    static bool acceptsJobs(const QString &printerName, QString *reason);
};
