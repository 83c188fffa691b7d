#pragma once

#include <QString>

// One line of the program's activity on standard error, with the local
// time in front, and in the log file when one is set. Never pass a
// password or a connection string here.
void logLine(const QString &line);

// Also writes every line to the file at `path` (rotated, see LogFile);
// an empty path stops writing to a file.
void setLogFile(const QString &path);

// Tests can silence the log.
void setLogEnabled(bool enabled);
