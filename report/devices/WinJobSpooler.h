#pragma once

#include "WinJobTrail.h"

#include "util/Spooler.h"

#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>

// The Windows print spooler behind the program's spooler seam: it follows
// the jobs the printer driver made, so that a job a person deletes from the
// print queue window is a cancel and not a print.
//
// Documents still reach Windows through the printer driver (Qt's print
// support draws them; the spooler takes no PDF), so submit() takes none.
// After such a print the job is found by its document name among the jobs
// submitted since the print began (findJob), and each later look (job)
// adds to what is known of it; once Windows has removed it, what it became
// is judged from those looks (WinJobTrail). Jobs this object never saw are
// unknown to it (id 0): after a restart a job already gone cannot be judged.
//
// Made for SpoolerThread: every call runs on that one thread, which keeps
// the window free when the spooler service does not answer (winspool's
// calls take no time limit of their own: a hung service keeps that thread
// busy, and meanwhile every request is answered as not answering).
class WinJobSpooler : public Spooler {
public:
    Printer printer(const QString &name) override;
    int submit(const Document &document, QString *error) override;
    Job job(const QString &printer, int id) override;
    Job findJob(const QString &printer, const QString &title, const QDateTime &since) override;

    // How long what was seen of a finished job is kept, for a follower
    // whose answer came late and asks again.
    static constexpr int keepFinishedSeconds = 600;

private:
    struct Followed {
        QString title;
        WinSpooler::JobTrail trail;
        QDateTime finishedAt;
    };
    using Key = QPair<QString, int>;

    Job answer(int id, Followed &followed);
    void forgetOld();

    QHash<Key, Followed> m_jobs;
};
