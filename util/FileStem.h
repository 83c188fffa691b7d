#pragma once

#include <QString>

// A document's name as it may stand in a file name: every character but
// ASCII letters, digits, '_' and '-' becomes '-'; never empty, at most 80
// characters. The PDF folder names its files with it, and the queues find
// those files again by it after a restart.
inline QString fileStem(const QString &document)
{
    QString stem;
    for (const QChar c : document) {
        const bool safe = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('-');
        stem += safe ? c : QLatin1Char('-');
    }
    stem = stem.left(80);
    return stem.isEmpty() ? QStringLiteral("relatorio") : stem;
}
