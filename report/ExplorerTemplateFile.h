#pragma once

#include "ReportTemplate.h"

#include <QString>

// A report template kept in a file of its own, to move it between
// repositories: exactly the bytes rb_item.template holds.
class ExplorerTemplateFile {
public:
    static inline const QString extension = QStringLiteral(".bandeli-report.json");
    static inline const QString fileFilter = QStringLiteral("Modelos de relatório (*.bandeli-report.json);;Todos os arquivos (*)");

    // False with *error set, in words for the user, when the file cannot be
    // read or does not hold a usable template.
    [[nodiscard]] static bool read(const QString &path, ReportTemplate *report, QString *error);
    // False with *error set when the file cannot be written; a file that
    // was there is replaced only once the new one is complete.
    [[nodiscard]] static bool write(const QString &path, const ReportTemplate &report, QString *error);
    // The file name without the extension (an item name for an import).
    static QString baseName(const QString &path);
};
