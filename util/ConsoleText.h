#pragma once

#include <QString>

#include <cstdio>

// Writes text to standard output or standard error so that every letter
// arrives. A Windows console shows bytes in its own code page, which is
// not UTF-8 by default and turns "ã" into two wrong letters: it is given
// the text as wide characters instead. Anywhere else (a pipe, a file, a
// Linux terminal) the text goes as UTF-8. Lines end in "\n" on every
// system, as the caller wrote them. The stream is flushed.
void writeConsoleText(std::FILE *stream, const QString &text);
