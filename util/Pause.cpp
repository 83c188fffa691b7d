#include "Pause.h"

#include <QThread>

namespace {
Pause realPause;
Pause *installedPause = nullptr;
}

void Pause::pause(int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }
Pause &Pause::current() { return installedPause ? *installedPause : realPause; }
void Pause::install(Pause *pause) { installedPause = pause; }
