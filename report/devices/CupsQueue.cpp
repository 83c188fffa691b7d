#include "CupsQueue.h"

#include <cups/cups.h>

#include <QScopeGuard>
#include <QStringList>

#include <memory>

namespace {
// printer-state-reasons that mean a job sent now would only wait.
const QStringList stoppingReasons{QStringLiteral("paused"), QStringLiteral("offline"), QStringLiteral("shutdown"),
                                  QStringLiteral("stopped")};

struct DestDeleter {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

DestPtr namedDest(const QString &name)
{
    return DestPtr(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.toUtf8().constData(), nullptr));
}

QString destOption(const cups_dest_t *dest, const char *option)
{
    return QString::fromUtf8(cupsGetOption(option, dest->num_options, dest->options));
}

// A reason keyword without its severity suffix.
QString keyword(QString reason)
{
    for (const char *suffix : {"-error", "-warning", "-report"})
        if (reason.endsWith(QLatin1String(suffix)))
            return reason.chopped(int(qstrlen(suffix)));
    return reason;
}

Spooler::Job::State jobState(int state)
{
    switch (state) {
    case IPP_JSTATE_PENDING:
        return Spooler::Job::State::Pending;
    case IPP_JSTATE_HELD:
        return Spooler::Job::State::Held;
    case IPP_JSTATE_PROCESSING:
        return Spooler::Job::State::Processing;
    case IPP_JSTATE_STOPPED:
        return Spooler::Job::State::Stopped;
    case IPP_JSTATE_CANCELED:
        return Spooler::Job::State::Canceled;
    case IPP_JSTATE_ABORTED:
        return Spooler::Job::State::Aborted;
    case IPP_JSTATE_COMPLETED:
        return Spooler::Job::State::Completed;
    default:
        return Spooler::Job::State::Unknown;
    }
}
}

CupsQueue &CupsQueue::instance()
{
    static CupsQueue queue;
    return queue;
}

QString CupsQueue::describe(const QString &reasons, const QString &message)
{
    if (!message.trimmed().isEmpty())
        return message.trimmed();
    QStringList words;
    for (const QString &reason : reasons.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString key = keyword(reason.trimmed());
        if (key == QLatin1String("none"))
            continue;
        if (key == QLatin1String("paused"))
            words << QStringLiteral("pausada");
        else if (key == QLatin1String("offline"))
            words << QStringLiteral("fora de linha");
        else if (key == QLatin1String("connecting-to-device"))
            words << QStringLiteral("sem resposta do dispositivo");
        else if (key == QLatin1String("shutdown"))
            words << QStringLiteral("desligada");
        else if (key.startsWith(QLatin1String("media-")))
            words << QStringLiteral("sem papel");
        else
            words << key;
    }
    return words.join(QStringLiteral(", "));
}

QString CupsQueue::mediaOption(const QSizeF &pageSizeMm)
{
    const QString size = QStringLiteral("%1x%2mm").arg(qRound(pageSizeMm.width())).arg(qRound(pageSizeMm.height()));
    return QStringLiteral("custom_%1_%1").arg(size);
}

Spooler::Printer CupsQueue::printer(const QString &name)
{
    Printer result;
    const DestPtr dest = namedDest(name);
    if (!dest)
        return result;
    result.known = true;
    const QString accepting = destOption(dest.get(), "printer-is-accepting-jobs");
    const QString state = destOption(dest.get(), "printer-state");
    const QString reasons = destOption(dest.get(), "printer-state-reasons");
    const QString message = destOption(dest.get(), "printer-state-message");
    result.accepting = accepting != QLatin1String("false");
    result.stopped = state.toInt() == IPP_PSTATE_STOPPED;
    for (const QString &reason : reasons.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (stoppingReasons.contains(keyword(reason.trimmed())))
            result.stopped = true;
    if (result.stopped || !result.accepting) {
        result.reason = describe(reasons, message);
        if (result.reason.isEmpty())
            result.reason = result.accepting ? QStringLiteral("parada") : QStringLiteral("não está aceitando trabalhos");
    }
    return result;
}

int CupsQueue::submit(const Document &document, QString *error)
{
    const DestPtr dest = namedDest(document.printer);
    if (!dest) {
        *error = QStringLiteral("a impressora \"%1\" não existe no spooler").arg(document.printer);
        return 0;
    }
    cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get());
    const auto freeInfo = std::unique_ptr<cups_dinfo_t, void (*)(cups_dinfo_t *)>(info, cupsFreeDestInfo);

    int numOptions = 0;
    cups_option_t *options = nullptr;
    if (document.pageSizeMm.isValid() && !document.pageSizeMm.isEmpty())
        numOptions = cupsAddOption("media", mediaOption(document.pageSizeMm).toUtf8().constData(), numOptions, &options);
    numOptions = cupsAddIntegerOption("copies", qMax(1, document.copies), numOptions, &options);
    numOptions = cupsAddOption("sides", document.duplex ? "two-sided-long-edge" : "one-sided", numOptions, &options);
    const auto freeOptions = qScopeGuard([&] { cupsFreeOptions(numOptions, options); });

    const QByteArray title = document.title.toUtf8();
    int jobId = 0;
    if (cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest.get(), info, &jobId, title.constData(), numOptions, options)
            > IPP_STATUS_OK_CONFLICTING
        || jobId <= 0) {
        *error = QString::fromUtf8(cupsLastErrorString());
        return 0;
    }
    bool sent = cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info, jobId, title.constData(), CUPS_FORMAT_PDF,
                                      0, nullptr, 1)
        == HTTP_STATUS_CONTINUE;
    if (sent)
        sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, document.pdf.constData(), size_t(document.pdf.size()))
            == HTTP_STATUS_CONTINUE;
    // The document is finished in every case, so the connection is ready
    // for the next request; only its answer tells whether the job is whole.
    const bool finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info) <= IPP_STATUS_OK_CONFLICTING;
    if (sent && finished)
        return jobId;
    *error = QString::fromUtf8(cupsLastErrorString());
    // A job without its document would sit in the queue for ever.
    cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest.get(), jobId);
    return 0;
}

Spooler::Job CupsQueue::job(const QString &printer, int id)
{
    Q_UNUSED(printer); // job ids are the scheduler's own
    Job result;
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const attributes[] = {"job-state", "job-state-reasons", "job-name", "time-at-creation",
                                             "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof attributes / sizeof *attributes), nullptr, attributes);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    const ipp_status_t status = cupsLastError();
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        if (status == IPP_STATUS_ERROR_NOT_FOUND)
            return result; // the spooler knows no such job
        // The scheduler did not answer: the job is not known to be lost.
        result.id = id;
        result.reason = QStringLiteral("o spooler não respondeu: %1").arg(QString::fromUtf8(cupsLastErrorString()));
        return result;
    }
    result.id = id;
    if (ipp_attribute_t *state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
        result.state = jobState(ippGetInteger(state, 0));
    if (ipp_attribute_t *name = ippFindAttribute(response, "job-name", IPP_TAG_ZERO))
        result.title = QString::fromUtf8(ippGetString(name, 0, nullptr));
    if (ipp_attribute_t *created = ippFindAttribute(response, "time-at-creation", IPP_TAG_INTEGER))
        result.created = QDateTime::fromSecsSinceEpoch(ippGetInteger(created, 0));
    QString message;
    if (ipp_attribute_t *text = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
        message = QString::fromUtf8(ippGetString(text, 0, nullptr));
    QStringList reasons;
    if (ipp_attribute_t *keywords = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(keywords); ++i)
            reasons << QString::fromUtf8(ippGetString(keywords, i, nullptr));
    ippDelete(response);

    if (result.state != Job::State::Completed) {
        // What holds or ended the job, in the spooler's words; the
        // printer's own state is the caller's to ask, once per printer.
        if (!message.trimmed().isEmpty())
            result.reason = message.trimmed();
        else {
            reasons.removeAll(QStringLiteral("none"));
            reasons.removeAll(QStringLiteral("job-printing"));
            reasons.removeAll(QStringLiteral("job-queued"));
            result.reason = reasons.join(QStringLiteral(", "));
        }
    }
    return result;
}

Spooler::Job CupsQueue::findJob(const QString &printer, const QString &title, const QDateTime &since)
{
    Job found;
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    const qint64 from = since.isValid() ? since.toSecsSinceEpoch() : 0;
    const QByteArray wanted = title.toUtf8();
    for (int i = 0; i < count; ++i) {
        const cups_job_t &job = jobs[i];
        if (!job.title || wanted != job.title || qint64(job.creation_time) < from || job.id <= found.id)
            continue;
        found.id = job.id;
        found.state = jobState(job.state);
        found.title = title;
        found.created = QDateTime::fromSecsSinceEpoch(job.creation_time);
    }
    cupsFreeJobs(count, jobs);
    return found;
}
