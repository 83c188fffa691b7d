/*
 * Runs poppler's pdftotext and pdfinfo as child processes and parses their standard output into a
 * PDF's text, page count and page size. Each call starts its own process; any failure ends as an
 * empty string, which the parsers turn into -1 or an invalid size.
 */
#pragma once

// What poppler's command-line tools read from a PDF file.

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>

namespace PdfText {
inline bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // After 30 seconds without finishing, an empty string is returned; the exit code and stderr
    // are ignored.
    if (!process.waitForFinished(30000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Output file "-" sends the text to stdout.
inline QString text(const QString &pdf) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }

inline int pages(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The first page's size in points, as pdfinfo reports it.
inline QSizeF pageSizePt(const QString &pdf)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Page size:\\s+([\\d.]+) x ([\\d.]+)"), QRegularExpression::MultilineOption)
            .match(run(QStringLiteral("pdfinfo"), {pdf}));
    // "Page size: 595.276 x 841.89 pts" gives QSizeF(595.276, 841.89); no match gives QSizeF(), so
    // pageWidthPt returns -1.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

inline double pageWidthPt(const QString &pdf) { return pageSizePt(pdf).width(); }
}
