/*
 * Log lines always go to standard error, and also to a LogFile when one is set. A failure to write
 * the file is reported once, and the file is then skipped until setLogFile is called again. Qt's
 * own messages are routed into the same lines.
 */
#include "Log.h"
#include "LogSetup.h"

#include "ConsoleText.h"
#include "LogFile.h"

#include <QDateTime>
#include <QDir>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
bool logEnabled = true;
std::unique_ptr<LogFile> logFile;
bool logFileFailed = false; // reported once, then the file is left alone
}

void setLogEnabled(bool enabled) { logEnabled = enabled; }

void setLogFile(const QString &path)
{
    // The default folder is the program's own; one given with --log-file
    // may hold other files and keeps its access.
    const LogFile::Folder folder = path == defaultLogFilePath() ? LogFile::Folder::OwnFolder : LogFile::Folder::Shared;
    // An empty path drops the file; any other path builds a new LogFile, which does the rotation
    // itself.
    logFile = path.isEmpty() ? nullptr
                             : std::make_unique<LogFile>(path, LogFile::defaultMaxBytes, LogFile::defaultKeptFiles, folder);
    logFileFailed = false;
}

QString logFilePath() { return logFile ? logFile->path() : QString(); }

void logLine(const QString &line)
{
    if (!logEnabled)
        return;
    // Each line carries the local time to the millisecond and ends in "\n" before it goes out.
    const QString shown = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
        + QStringLiteral(" bandeli: ") + line + QLatin1Char('\n');
    writeConsoleText(stderr, shown);
    const QByteArray text = shown.toUtf8();
    // The failure is reported on standard error only, since the file is what failed.
    if (logFile && !logFileFailed && !logFile->append(text)) {
        logFileFailed = true;
        writeConsoleText(stderr, QStringLiteral("bandeli: cannot write the log file %1\n")
                                     .arg(QDir::toNativeSeparators(logFile->path())));
    }
}

namespace {
void qtMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // A type outside the listed ones is labelled "debug".
    const char *kind = "debug";
    switch (type) {
    case QtDebugMsg: kind = "debug"; break;
    case QtInfoMsg: kind = "info"; break;
    case QtWarningMsg: kind = "warning"; break;
    case QtCriticalMsg: kind = "critical"; break;
    case QtFatalMsg: kind = "fatal"; break;
    }
    logLine(QStringLiteral("qt %1: %2").arg(QLatin1String(kind), message));
    // A fatal message ends the process here, once its line is written.
    if (type == QtFatalMsg)
        std::abort();
}
}

void installQtMessageHandler() { qInstallMessageHandler(qtMessage); }
