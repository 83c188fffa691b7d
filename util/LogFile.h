#pragma once

#include <QString>

// A log file that keeps itself small: before a line would take the file
// past its size limit, the file is rotated (name.log -> name.log.1 ->
// name.log.2 ...) and the oldest one beyond the kept count is removed, so
// at most `keptFiles` files exist, the current one included. Each line is
// written and flushed at once, so a crash loses nothing already logged.
//
// The log names the store's server, network and documents, so it is the
// user's alone: its files are 0600 (a file left wider by an older version
// is narrowed at the first line), and folders it creates are 0700. With
// OwnFolder the folder is the program's own and is narrowed to 0700 too
// when it already exists.
class LogFile {
public:
    static constexpr qint64 defaultMaxBytes = 1024 * 1024;
    static constexpr int defaultKeptFiles = 5;
    enum class Folder { Shared, OwnFolder };

    explicit LogFile(QString path, qint64 maxBytes = defaultMaxBytes, int keptFiles = defaultKeptFiles,
                     Folder folder = Folder::Shared);

    // Appends the bytes (one or more whole lines). Returns false when the
    // file could not be written; the caller goes on without it.
    bool append(const QByteArray &lines);

    QString path() const { return m_path; }
    // The name of the n-th older file: 0 is the current one.
    QString rotatedPath(int n) const;

private:
    void rotate();
    void makePrivate();

    QString m_path;
    qint64 m_maxBytes;
    int m_keptFiles;
    Folder m_folder;
    bool m_madePrivate = false;
};

// Where the log goes when the program has no terminal: the user's state
// folder ($XDG_STATE_HOME, else ~/.local/state) + "/bandeli/bandeli.log";
// on Windows %LOCALAPPDATA%\Bandeli\bandeli.log.
QString defaultLogFilePath();

// True when standard error goes to a terminal (started from a shell).
bool standardErrorIsTerminal();
