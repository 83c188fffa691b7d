/*
 * These are the static parts of Spooler: the installed spooler and the request timeout, held as
 * process-wide values, and pure functions that read IPP printer attributes. keyword and keywords
 * strip severity suffixes, so "paused-error" and "paused" compare alike. trouble picks one cause
 * by a fixed priority, and classify fills stopped, trouble and reason from the same values.
 * describe, troubleText and stateName turn these results into Portuguese text for the store.
 */
#include "Spooler.h"

#include <QStringList>

namespace {
Spooler *installed = nullptr;
// This starts at defaultRequestTimeoutMs, and setRequestTimeoutMs changes it for the whole process
// without any range check.
int requestTimeout = Spooler::defaultRequestTimeoutMs;

// printer-state values of IPP.
constexpr int ippStateStopped = 5;

// printer-state-reasons that mean a job sent now would only wait.
const QStringList stoppingReasons{QStringLiteral("paused"), QStringLiteral("offline"), QStringLiteral("shutdown"),
                                  QStringLiteral("stopped")};

// A reason keyword without its severity suffix.
QString keyword(QString reason)
{
    reason = reason.trimmed();
    // Spaces are trimmed first and then at most one suffix is removed, e.g. " offline-report"
    // gives "offline" and "media-empty-error" gives "media-empty".
    for (const char *suffix : {"-error", "-warning", "-report"})
        if (reason.endsWith(QLatin1String(suffix)))
            return reason.chopped(int(qstrlen(suffix)));
    return reason;
}

QStringList keywords(const QString &reasons)
{
    QStringList keys;
    // SkipEmptyParts drops the empty items of text such as "paused,,offline", and an empty reasons
    // string yields no keywords at all.
    for (const QString &reason : reasons.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys << keyword(reason);
    return keys;
}
}

int Spooler::requestTimeoutMs() { return requestTimeout; }
void Spooler::setRequestTimeoutMs(int milliseconds) { requestTimeout = milliseconds; }

QString Spooler::describe(const QString &reasons, const QString &message)
{
    // The printer's own message wins over the reasons; the keywords are only turned into words
    // when the message is blank.
    if (!message.trimmed().isEmpty())
        return message.trimmed();
    QStringList words;
    for (const QString &key : keywords(reasons)) {
        // "none" is skipped, so reasons of just "none" give an empty text, which classify then
        // replaces with its fallback.
        if (key == QLatin1String("none"))
            continue;
        // Known keywords map to Portuguese words, and every keyword starting with "media-" reads
        // "sem papel". Any other keyword passes through without its suffix, e.g.
        // "toner-low-warning" gives "toner-low".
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
    // The words are joined with ", ", e.g. "paused,offline-error" gives "pausada, fora de linha".
    return words.join(QStringLiteral(", "));
}

Spooler::Trouble Spooler::trouble(bool accepting, int state, const QString &reasons)
{
    const QStringList keys = keywords(reasons);
    // A refusing queue outranks every reason, so a paused printer that does not accept jobs still
    // gives Refusing.
    if (!accepting)
        return Trouble::Refusing;
    // The cause the store can act on first: a paused queue is resumed in
    // the panel, whatever else its printer reports.
    if (keys.contains(QLatin1String("paused")))
        return Trouble::Paused;
    // Offline and shutdown are checked before the state and the connection reasons, so they win
    // over a stopped state.
    if (keys.contains(QLatin1String("offline")) || keys.contains(QLatin1String("shutdown")))
        return Trouble::Offline;
    // stopped is worked out before the NotResponding test but only used after it. So state 5 with
    // "connecting-to-device-report" gives NotResponding, while state 5 with "none" gives Stopped.
    const bool stopped = state == ippStateStopped || keys.contains(QLatin1String("stopped"));
    if (keys.contains(QLatin1String("connecting-to-device")) || keys.contains(QLatin1String("timed-out")))
        return Trouble::NotResponding;
    return stopped ? Trouble::Stopped : Trouble::None;
}

Spooler::Printer Spooler::classify(bool accepting, int state, const QString &reasons, const QString &message)
{
    Printer result;
    result.known = true;
    result.accepting = accepting;
    // stopped here is wider than Trouble::Stopped: state 5 or any of paused, offline, shutdown or
    // stopped sets it. A paused printer therefore has stopped true and trouble Paused.
    result.stopped = state == ippStateStopped;
    for (const QString &key : keywords(reasons))
        if (stoppingReasons.contains(key))
            result.stopped = true;
    result.trouble = trouble(accepting, state, reasons);
    result.message = message.trimmed();
    // A reason is filled only when a job would not print. An accepting printer that is not stopped
    // keeps an empty reason even when it has a message, which still goes into message.
    if (result.stopped || !result.accepting) {
        result.reason = describe(reasons, message);
        if (result.reason.isEmpty())
            result.reason = result.accepting ? QStringLiteral("parada") : QStringLiteral("não está aceitando trabalhos");
    }
    return result;
}

Spooler::Printer Spooler::notAnswering(const QString &systemWords)
{
    Printer result;
    result.known = true;
    // accepting keeps its default of true, so it is stopped alone that makes callers treat the
    // destination as one where a job would only wait.
    result.stopped = true;
    result.trouble = Trouble::NotAnswering;
    result.reason = systemWords.trimmed().isEmpty() ? QStringLiteral("o sistema de impressão não respondeu")
                                                    : systemWords.trimmed();
    return result;
}

// This is nullptr until install is called, and install(nullptr) removes the spooler again.
Spooler *Spooler::current() { return installed; }

void Spooler::install(Spooler *spooler) { installed = spooler; }

QString Spooler::stateName(Job::State state)
{
    switch (state) {
    case Job::State::Pending:
        return QStringLiteral("pendente");
    case Job::State::Held:
        return QStringLiteral("retido");
    case Job::State::Processing:
        return QStringLiteral("imprimindo");
    case Job::State::Stopped:
        return QStringLiteral("parado");
    case Job::State::Canceled:
        return QStringLiteral("cancelado");
    case Job::State::Aborted:
        return QStringLiteral("abortado");
    case Job::State::Completed:
        return QStringLiteral("concluido");
    case Job::State::Unknown:
        break;
    }
    // Unknown and any value outside the enum fall out of the switch to "desconhecido".
    return QStringLiteral("desconhecido");
}

QString Spooler::troubleText(Trouble trouble, const QString &printer, const QString &systemWords)
{
    QString sentence;
    switch (trouble) {
    case Trouble::None:
        // None returns the system's words exactly as given, untrimmed and without the printer's
        // name.
        return systemWords;
    case Trouble::Paused:
        sentence = QStringLiteral("A impressora \"%1\" está pausada. Retome-a no painel de impressão do sistema; o "
                                  "documento será impresso em seguida.");
        break;
    case Trouble::Stopped:
        sentence = QStringLiteral("A impressora \"%1\" foi parada pelo sistema de impressão. Verifique se ela está "
                                  "ligada e com papel e retome-a no painel de impressão do sistema; o documento "
                                  "será impresso em seguida.");
        break;
    case Trouble::Offline:
        sentence = QStringLiteral("A impressora \"%1\" está desligada ou desconectada. Ligue-a e confira o cabo ou a "
                                  "rede; o documento será impresso assim que ela voltar.");
        break;
    case Trouble::NotResponding:
        sentence = QStringLiteral("A impressora \"%1\" não está respondendo. Confira se ela está ligada e conectada "
                                  "(cabo ou rede); o documento será impresso assim que ela responder.");
        break;
    case Trouble::NotAnswering:
        sentence = QStringLiteral("O sistema de impressão deste computador não está respondendo (impressora \"%1\"). "
                                  "Reinicie o serviço de impressão ou o computador; o documento será impresso assim "
                                  "que ele responder.");
        break;
    case Trouble::Refusing:
        sentence = QStringLiteral("A impressora \"%1\" está recusando documentos. Volte a aceitar trabalhos nela no "
                                  "painel de impressão do sistema; o documento será impresso em seguida.");
        break;
    }
    // %1 takes the printer's name in every sentence; in the NotAnswering sentence it sits in
    // parentheses.
    sentence = sentence.arg(printer);
    // The system's words are trimmed and appended after " Mensagem do sistema: " only when they
    // are not blank.
    if (systemWords.trimmed().isEmpty())
        return sentence;
    return sentence + QStringLiteral(" Mensagem do sistema: ") + systemWords.trimmed();
}
