#include "CupsQueue.h"

#include <cups/cups.h>

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <memory>
#include <optional>

namespace {
struct DestDeleter {
    void operator()(cups_dest_t *dest) const { cupsFreeDests(1, dest); }
};
using DestPtr = std::unique_ptr<cups_dest_t, DestDeleter>;

DestPtr namedDest(http_t *http, const QString &name)
{
    return DestPtr(cupsGetNamedDest(http, name.toUtf8().constData(), nullptr));
}

struct IppDeleter {
    void operator()(ipp_t *ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// A queue of the local scheduler, addressed directly: a printer or a class.
struct QueueAddress {
    QByteArray uri;
    QByteArray resource;
};

QueueAddress queueAddress(const QString &name, const char *kind)
{
    QueueAddress address;
    const QByteArray utf8 = name.toUtf8();
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/%s/%s", kind,
                     utf8.constData());
    address.uri = uri;
    char scheme[32], user[256], host[256], resource[HTTP_MAX_URI];
    int port = 0;
    httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host, sizeof host, &port,
                    resource, sizeof resource);
    address.resource = resource;
    return address;
}

// The few attributes that say whether a queue prints now, asked of the
// scheduler in one request (a destination look-up through cupsGetNamedDest
// reads every attribute of the queue and the option files besides).
// *answered is false when the scheduler gave no answer at all (it is not
// running, or did not answer in time).
IppPtr queueState(http_t *http, const QueueAddress &address, bool *answered)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, address.uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const attributes[] = {"printer-state", "printer-state-reasons", "printer-state-message",
                                             "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof attributes / sizeof *attributes), nullptr, attributes);
    IppPtr response(cupsDoRequest(http, request, "/"));
    *answered = response != nullptr;
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING)
        return nullptr;
    return response;
}

// Whether each queue asked for is a printer or a class, once found: the
// next request goes straight to it.
QMutex knownKindsLock;
QHash<QString, const char *> knownKinds;

// The scheduler's own queue of that name (printer, else class), with its
// state in *state when asked; none when it has no such queue, e.g. a
// destination only the option files or the network know of.
std::optional<QueueAddress> localQueue(http_t *http, const QString &name, IppPtr *state, bool *answered)
{
    *answered = true;
    const char *known = nullptr;
    {
        const QMutexLocker locker(&knownKindsLock);
        known = knownKinds.value(name, nullptr);
    }
    if (known && !state)
        return queueAddress(name, known);
    for (const char *kind : {"printers", "classes"}) {
        if (known && kind != known)
            continue;
        const QueueAddress address = queueAddress(name, kind);
        IppPtr response = queueState(http, address, answered);
        if (!*answered)
            return std::nullopt;
        if (!response)
            continue;
        if (state)
            *state = std::move(response);
        const QMutexLocker locker(&knownKindsLock);
        knownKinds.insert(name, kind);
        return address;
    }
    const QMutexLocker locker(&knownKindsLock);
    knownKinds.remove(name);
    // Known before, gone now: perhaps a printer that became a class.
    if (known)
        return localQueue(http, name, state, answered);
    return std::nullopt;
}

QStringList ippStrings(ipp_t *ipp, const char *name)
{
    QStringList values;
    if (ipp_attribute_t *attribute = ippFindAttribute(ipp, name, IPP_TAG_ZERO))
        for (int i = 0; i < ippGetCount(attribute); ++i)
            values << QString::fromUtf8(ippGetString(attribute, i, nullptr));
    return values;
}

QString destOption(const cups_dest_t *dest, const char *option)
{
    return QString::fromUtf8(cupsGetOption(option, dest->num_options, dest->options));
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

CupsQueue::CupsQueue(const QString &server) : m_server(server) {}

CupsQueue::~CupsQueue()
{
    if (m_http)
        httpClose(m_http);
}

http_t *CupsQueue::connection()
{
    if (m_http)
        return m_http;
    // A connection of its own, never libcups' default one: every wait on it
    // (connecting, sending, the answer) ends after the request time limit,
    // where the default connection would wait for ever.
    const int timeoutMs = requestTimeoutMs();
    QByteArray host = m_server.toUtf8();
    int port = ippPort();
    if (host.isEmpty()) {
        host = cupsServer();
    } else if (!host.startsWith('/') && host.contains(':')) {
        port = host.mid(host.lastIndexOf(':') + 1).toInt();
        host.truncate(host.lastIndexOf(':'));
    }
    m_http = httpConnect2(host.constData(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, nullptr);
    if (!m_http)
        return nullptr;
    httpSetTimeout(m_http, timeoutMs / 1000.0, [](http_t *, void *) { return 0; }, nullptr);
    return m_http;
}

void CupsQueue::dropConnectionAfterFailure()
{
    // After a request that broke off half-way (a scheduler that stopped
    // answering, or restarted) the connection is in no known state: the
    // next request opens a new one.
    if (m_http) {
        httpClose(m_http);
        m_http = nullptr;
    }
}

Spooler::Printer CupsQueue::noAnswer()
{
    dropConnectionAfterFailure();
    const QString words = QString::fromUtf8(cupsLastErrorString());
    return notAnswering(QStringLiteral("o sistema de impressão não respondeu em %1 s%2")
                            .arg(requestTimeoutMs() / 1000.0)
                            .arg(words.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(words)));
}

QString CupsQueue::mediaOption(const QSizeF &pageSizeMm)
{
    const QString size = QStringLiteral("%1x%2mm").arg(qRound(pageSizeMm.width())).arg(qRound(pageSizeMm.height()));
    return QStringLiteral("custom_%1_%1").arg(size);
}

Spooler::Printer CupsQueue::printer(const QString &name)
{
    const QMutexLocker use(&m_use);
    http_t *http = connection();
    if (!http)
        return notAnswering(QString::fromUtf8(cupsLastErrorString()));
    QString accepting;
    QString state;
    QString reasons;
    QString message;
    IppPtr attributes;
    DestPtr dest;
    bool answered = true;
    if (localQueue(http, name, &attributes, &answered)) {
        ipp_attribute_t *accepts = ippFindAttribute(attributes.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        accepting = accepts && !ippGetBoolean(accepts, 0) ? QStringLiteral("false") : QStringLiteral("true");
        if (ipp_attribute_t *value = ippFindAttribute(attributes.get(), "printer-state", IPP_TAG_ENUM))
            state = QString::number(ippGetInteger(value, 0));
        reasons = ippStrings(attributes.get(), "printer-state-reasons").join(QLatin1Char(','));
        message = ippStrings(attributes.get(), "printer-state-message").join(QLatin1Char(' '));
    } else {
        if (!answered)
            return noAnswer();
        dest = namedDest(http, name);
        if (!dest)
            return {};
        accepting = destOption(dest.get(), "printer-is-accepting-jobs");
        state = destOption(dest.get(), "printer-state");
        reasons = destOption(dest.get(), "printer-state-reasons");
        message = destOption(dest.get(), "printer-state-message");
    }
    return classify(accepting != QLatin1String("false"), state.toInt(), reasons, message);
}

namespace {
// The job's options as libcups encodes them for any job request.
struct JobOptions {
    int count = 0;
    cups_option_t *options = nullptr;
    explicit JobOptions(const Spooler::Document &document)
    {
        if (document.pageSizeMm.isValid() && !document.pageSizeMm.isEmpty())
            count = cupsAddOption("media", CupsQueue::mediaOption(document.pageSizeMm).toUtf8().constData(), count,
                                  &options);
        count = cupsAddIntegerOption("copies", qMax(1, document.copies), count, &options);
        count = cupsAddOption("sides", document.duplex ? "two-sided-long-edge" : "one-sided", count, &options);
    }
    ~JobOptions() { cupsFreeOptions(count, options); }
    JobOptions(const JobOptions &) = delete;
    JobOptions &operator=(const JobOptions &) = delete;
};

// One Print-Job request with the document in its body: the job exists
// only once the scheduler has the whole document, so a send cut short
// leaves no job behind.
int printJob(http_t *http, const QueueAddress &address, const Spooler::Document &document, QString *error)
{
    const JobOptions options(document);
    const QByteArray title = document.title.toUtf8();
    ipp_t *request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, address.uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    cupsEncodeOptions2(request, options.count, options.options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, options.count, options.options, IPP_TAG_JOB);

    // Sent chunked, as libcups sends any document it streams.
    http_status_t status = cupsSendRequest(http, request, address.resource.constData(),
                                           CUPS_LENGTH_VARIABLE);
    if (status == HTTP_STATUS_CONTINUE)
        status = cupsWriteRequestData(http, document.pdf.constData(), size_t(document.pdf.size()));
    IppPtr response(status == HTTP_STATUS_CONTINUE ? cupsGetResponse(http, address.resource.constData())
                                                   : nullptr);
    ippDelete(request);
    int jobId = 0;
    if (response && cupsLastError() <= IPP_STATUS_OK_CONFLICTING)
        if (ipp_attribute_t *id = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER))
            jobId = ippGetInteger(id, 0);
    if (jobId <= 0) {
        *error = QString::fromUtf8(cupsLastErrorString());
        if (error->isEmpty())
            *error = QStringLiteral("o spooler não respondeu (HTTP %1)").arg(int(status));
    }
    return jobId;
}
}

int CupsQueue::submit(const Document &document, QString *error)
{
    const QMutexLocker use(&m_use);
    http_t *http = connection();
    if (!http) {
        *error = noAnswer().reason;
        return 0;
    }
    bool answered = true;
    // The caller has just asked for the printer's state, which found its
    // queue; otherwise that is looked up now.
    if (const std::optional<QueueAddress> address = localQueue(http, document.printer, nullptr, &answered)) {
        const int id = printJob(http, *address, document, error);
        if (id <= 0)
            dropConnectionAfterFailure();
        if (id <= 0 && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
            const QMutexLocker locker(&knownKindsLock);
            knownKinds.remove(document.printer);
        }
        return id;
    }
    if (!answered) {
        *error = noAnswer().reason;
        return 0;
    }
    // A destination the scheduler has no queue of its own for (an
    // instance of the option files, a printer found on the network).
    const DestPtr dest = namedDest(http, document.printer);
    if (!dest) {
        *error = QStringLiteral("a impressora \"%1\" não existe no spooler").arg(document.printer);
        return 0;
    }
    cups_dinfo_t *info = cupsCopyDestInfo(http, dest.get());
    const auto freeInfo = std::unique_ptr<cups_dinfo_t, void (*)(cups_dinfo_t *)>(info, cupsFreeDestInfo);

    const JobOptions options(document);

    const QByteArray title = document.title.toUtf8();
    int jobId = 0;
    if (cupsCreateDestJob(http, dest.get(), info, &jobId, title.constData(), options.count,
                          options.options)
            > IPP_STATUS_OK_CONFLICTING
        || jobId <= 0) {
        *error = QString::fromUtf8(cupsLastErrorString());
        return 0;
    }
    bool sent = cupsStartDestDocument(http, dest.get(), info, jobId, title.constData(), CUPS_FORMAT_PDF,
                                      0, nullptr, 1)
        == HTTP_STATUS_CONTINUE;
    if (sent)
        sent = cupsWriteRequestData(http, document.pdf.constData(), size_t(document.pdf.size()))
            == HTTP_STATUS_CONTINUE;
    // The document is finished in every case, so the connection is ready
    // for the next request; only its answer tells whether the job is whole.
    const bool finished = cupsFinishDestDocument(http, dest.get(), info) <= IPP_STATUS_OK_CONFLICTING;
    if (sent && finished)
        return jobId;
    *error = QString::fromUtf8(cupsLastErrorString());
    // A job without its document would sit in the queue for ever.
    cupsCancelDestJob(http, dest.get(), jobId);
    dropConnectionAfterFailure();
    return 0;
}

Spooler::Job CupsQueue::job(const QString &printer, int id)
{
    Q_UNUSED(printer); // job ids are the scheduler's own
    const QMutexLocker use(&m_use);
    Job result;
    http_t *http = connection();
    if (!http) {
        // Not known to be lost: the last known state stands.
        result.id = id;
        result.reason = noAnswer().reason;
        return result;
    }
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const attributes[] = {"job-state", "job-state-reasons", "job-name", "time-at-creation",
                                             "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(sizeof attributes / sizeof *attributes), nullptr, attributes);
    ipp_t *response = cupsDoRequest(http, request, "/");
    const ipp_status_t status = cupsLastError();
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        if (!response)
            dropConnectionAfterFailure();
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
    const QMutexLocker use(&m_use);
    Job found;
    http_t *http = connection();
    if (!http)
        return found;
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, printer.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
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
