#include "ApplicationEnd.h"

#include <QCoreApplication>

namespace {
bool endRequested = false;
int endStatus = 0;
std::function<void(int)> endObserver;
}

void ApplicationEnd::terminate(int status)
{
    // The first request decides the status: a failed connection that ends
    // the program must not be turned into a clean exit by a later close.
    if (!endRequested) {
        endRequested = true;
        endStatus = status;
    }
    if (endObserver)
        endObserver(status);
    else
        QCoreApplication::exit(endStatus);
}

bool ApplicationEnd::terminated() { return endRequested; }
int ApplicationEnd::status() { return endStatus; }
void ApplicationEnd::setObserver(std::function<void(int)> observer) { endObserver = std::move(observer); }

void ApplicationEnd::reset()
{
    endRequested = false;
    endStatus = 0;
}
