#include "Log.h"

#include <QDateTime>
#include <cstdio>

namespace {
bool logEnabled = true;
}

void setLogEnabled(bool enabled) { logEnabled = enabled; }

void logLine(const QString &line)
{
    if (!logEnabled)
        return;
    const QByteArray text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8()
        + " bandeli: " + line.toUtf8() + '\n';
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
    std::fflush(stderr);
}
