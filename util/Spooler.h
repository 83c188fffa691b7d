#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSizeF>
#include <QString>

// The print spooler of the workstation, behind a seam: the one that takes a
// finished document as a job and can say, later, what became of that job.
// On Linux that is CUPS (report/devices/CupsQueue); where none is installed
// (Windows, tests without a spooler) prints go to the printer the old way
// and count as done when the printer driver took them.
class Spooler {
public:
    // Why a printer does not print now, as far as the store can act on it.
    enum class Trouble {
        None,
        Paused,        // someone paused it in the system's printing panel
        Stopped,       // the spooler stopped it (a failed job, a filter error)
        Offline,       // the printer says it is off line or switched off
        NotResponding, // the spooler cannot reach the device
        Refusing,      // the queue rejects new jobs
        NotAnswering,  // the print system itself did not answer in time
    };

    // A destination as the spooler sees it right now.
    struct Printer {
        bool known = false;     // the spooler has a destination of that name
        bool accepting = true;  // false: it refuses new jobs
        bool stopped = false;   // paused, stopped or offline: a job would only wait there
        Trouble trouble = Trouble::None;
        QString reason;         // why it does not print, in the spooler's (short) words; empty when it does
        QString message;        // the printer's own message (printer-state-message), if any
    };

    struct Job {
        enum class State { Unknown, Pending, Held, Processing, Stopped, Canceled, Aborted, Completed };
        int id = 0;             // 0: no such job
        State state = State::Unknown;
        QString title;
        QDateTime created;
        QString reason;         // what the spooler says about the job; may be empty
        bool finished() const { return state == State::Canceled || state == State::Aborted || state == State::Completed; }
    };

    // One document handed over as one job.
    struct Document {
        QString printer;
        QString title;          // names the queue and the document; found again by it after a restart
        QByteArray pdf;
        QSizeF pageSizeMm;      // the template's page, e.g. the 80 mm roll
        int copies = 1;
        bool duplex = false;
    };

    virtual ~Spooler() = default;

    virtual Printer printer(const QString &name) = 0;
    // The job's id (> 0) once the spooler has taken the whole document;
    // 0 with *error set when it did not (then no job is left behind).
    [[nodiscard]] virtual int submit(const Document &document, QString *error) = 0;
    // What the spooler knows of a job of this printer now; id 0 when it
    // knows none of that id (purged, or the spooler is not running).
    virtual Job job(const QString &printer, int id) = 0;
    // The newest job of the printer with this title created at or after
    // `since`, in any state; id 0 when there is none.
    virtual Job findJob(const QString &printer, const QString &title, const QDateTime &since) = 0;

    // The one reading of a destination's state, for the print path and the
    // tab's printer line alike: from its printer-is-accepting-jobs,
    // printer-state (IPP: 3 idle, 4 processing, 5 stopped) and
    // printer-state-reasons (comma-separated keywords, with or without
    // their -error/-warning/-report suffix) and printer-state-message.
    static Printer classify(bool accepting, int state, const QString &reasons, const QString &message);
    // What keeps a queue from printing, from the same values.
    static Trouble trouble(bool accepting, int state, const QString &reasons);
    // printer-state-reasons and printer-state-message in the store's
    // words: the message when the printer has one, else the reasons.
    static QString describe(const QString &reasons, const QString &message);
    // A destination whose state could not be had: the print system did not
    // answer within requestTimeoutMs; `systemWords` says what failed.
    static Printer notAnswering(const QString &systemWords);

    // How long one request to the print system may take before it counts
    // as not answering. A few seconds: a local scheduler answers in
    // milliseconds, and the job follower asks every second.
    static constexpr int defaultRequestTimeoutMs = 5000;
    static int requestTimeoutMs();
    static void setRequestTimeoutMs(int milliseconds);

    // The failure text of a print that a printer's trouble stopped: what
    // happened and what to do, then the system's own words ("Mensagem do
    // sistema: ..."), as the other failure texts of the program.
    static QString troubleText(Trouble trouble, const QString &printer, const QString &systemWords);

    // Words for a job state, as the job table stores them.
    static QString stateName(Job::State state);

    // The spooler in use; nullptr when the workstation has none that
    // follows jobs. The installed object is not owned.
    static Spooler *current();
    static void install(Spooler *spooler);
};
