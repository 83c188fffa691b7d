#pragma once

#include <QDateTime>
#include <QString>

class Conexao;

// A queue entry as the table holds it at this moment. The lists and the
// search results a print starts from may be seconds old, and another queue
// (or a print during a question) may have printed the entry since; the
// print reads it again by its key right before it starts.
struct StoredEntry {
    bool exists = false;
    QDateTime gerada;   // last queuing
    QDateTime impresso; // invalid while never printed

    // Queue 1 prints an entry only while it has never been printed.
    bool neverPrinted() const { return exists && !impresso.isValid(); }
    // Queue 2 re-queues a changed order on its printed entry: that entry
    // waits again until a print later than its queuing.
    bool printedSinceQueued() const { return impresso.isValid() && (!gerada.isValid() || impresso >= gerada); }
    bool waitsSinceQueued() const { return exists && !printedSinceQueued(); }

    static StoredEntry read(Conexao &conexao, const QString &ordem);
};
