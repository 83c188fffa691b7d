#pragma once

#include <QString>

// Prepares a folder to run the program as a demonstration, without a
// server: the demo store's two databases (created when missing), the
// shipped report templates, both queues of branch 1 printing as PDF files
// into "<folder>/Impressos" and those of branch 2 into
// "<folder>/Impressos-Filial-2" (unless the databases already name
// printers), and a network list with one network per branch, both opening
// the store: "Demonstração" (branch 1) and "Demonstração Filial 2". Throws AppError
// with the folder's path when the folder cannot be made, or with the
// reason when the store cannot be prepared.
class DemoSetup {
public:
    // Returns the path of the network list written into the folder.
    static QString prepare(const QString &folder);

    static QString pdfPrinterFor(const QString &folder, int filial = 1);
    static QString pdfFolderName(int filial);
    static QString networkDescription(int filial);
    static QString networkListFileName() { return QStringLiteral("ArqID7.txt"); }
};
