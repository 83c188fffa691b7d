#pragma once

#include <QString>

// Prepares a folder to run the program as a demonstration, without a
// server: the demo store's two databases (created when missing), the
// shipped report templates, both queues printing as PDF files into
// "<folder>/Impressos" (unless the databases already name printers), and a
// network list with the one network that opens the store. Throws AppError
// with the folder's path when the folder cannot be made, or with the
// reason when the store cannot be prepared.
class DemoSetup {
public:
    // Returns the path of the network list written into the folder.
    static QString prepare(const QString &folder);

    static QString pdfPrinterFor(const QString &folder);
    static QString networkListFileName() { return QStringLiteral("ArqID7.txt"); }
};
