#pragma once

#include <QString>

// One line of the program's activity on standard error, with the local
// time in front. Never pass a password or a connection string here.
void logLine(const QString &line);

// Tests can silence the log.
void setLogEnabled(bool enabled);
