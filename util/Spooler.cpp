#include "Spooler.h"

namespace {
Spooler *installed = nullptr;
}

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
    return QStringLiteral("desconhecido");
}

QString Spooler::troubleText(Trouble trouble, const QString &printer, const QString &systemWords)
{
    QString sentence;
    switch (trouble) {
    case Trouble::None:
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
    case Trouble::Refusing:
        sentence = QStringLiteral("A impressora \"%1\" está recusando documentos. Volte a aceitar trabalhos nela no "
                                  "painel de impressão do sistema; o documento será impresso em seguida.");
        break;
    }
    sentence = sentence.arg(printer);
    if (systemWords.trimmed().isEmpty())
        return sentence;
    return sentence + QStringLiteral(" Mensagem do sistema: ") + systemWords.trimmed();
}
