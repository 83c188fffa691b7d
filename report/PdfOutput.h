#pragma once

#include "RenderedDocument.h"

#include <QByteArray>
#include <QString>

// Writes laid-out documents as PDF.
class PdfOutput {
public:
    // The whole document as PDF bytes, made in memory. Throws ReportError
    // when the PDF writer fails.
    static QByteArray toBytes(const RenderedDocument &doc);

    // Writes the document into a folder (created when missing) under a
    // name made of the time and the document, e.g.
    // "20261212-101502-123_1_1-4711.pdf". The file appears whole or not at
    // all. Returns the file's path; throws ReportError with the reason.
    static QString writeToFolder(const RenderedDocument &doc, const QString &folder, const QString &document,
                                 const QDateTime &at);

    // Why a document could not be written into `folder`, for the person
    // who reads it: for the usual causes (no permission to write there, no
    // room left on its disk) a Portuguese sentence of what happened and
    // what to do, then the system's own words; the system's words alone
    // otherwise.
    enum class FolderProblem { Other, NoPermission, DiskFull };
    static QString folderFailure(FolderProblem problem, const QString &folder, const QString &systemText);

    // The document's name with every character that is unsafe in a file
    // name replaced, never empty, at most 80 characters.
    static QString safeFileStem(const QString &document);
};
