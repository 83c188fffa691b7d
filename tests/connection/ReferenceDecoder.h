#pragma once

#include "connection/TSecuritySenhaMerkan.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

// The numeric-reference decoding as the ERP states it, one search of the
// whole text per reference: the references are found once and each, in
// order, replaces the first occurrence of its text in the text as it stands
// at that moment. Quadratic, so only the suites and the fuzzer use it, to
// check that the program's decoder gives the same text for every input.
inline QString quadraticDecode(const QString &text)
{
    QString result = text;
    static const QRegularExpression reference(QStringLiteral("&#(x?[0-9A-Fa-f]+);"));
    QList<QRegularExpressionMatch> matches;
    auto it = reference.globalMatch(result);
    while (it.hasNext())
        matches << it.next();
    for (const QRegularExpressionMatch &match : matches) {
        const QString decoded = TSecuritySenhaMerkan::HTMLDecode(match.captured(0));
        const qsizetype at = result.indexOf(match.captured(0));
        if (at >= 0)
            result.replace(at, match.capturedLength(0), decoded);
    }
    return result;
}
