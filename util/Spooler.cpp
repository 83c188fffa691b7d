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
