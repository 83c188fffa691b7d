/*
 * Maps TextOps' 1-based positions onto QString's 0-based calls and clamps out-of-range arguments
 * instead of failing.
 */
#include "TextOps.h"

int TextOps::find(const QString &sub, const QString &text)
{
    if (sub.isEmpty() || text.isEmpty())
        return 0;
    // indexOf gives -1 when sub is absent, so adding 1 yields 0; "ab" in "xab" is found at 1 and
    // returned as 2.
    return int(text.indexOf(sub)) + 1;
}

QString TextOps::copy(const QString &text, int start, int count)
{
    if (start < 1)
        start = 1;
    if (start > text.size() || count <= 0)
        return QString();
    return text.mid(start - 1, count);
}

void TextOps::remove(QString &text, int start, int count)
{
    if (start < 1 || start > text.size() || count <= 0)
        return;
    text.remove(start - 1, count);
}
