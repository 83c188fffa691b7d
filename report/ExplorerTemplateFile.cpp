/*
 * Reads and writes a report template as a file of its own, with TemplateStorage turning the
 * template to bytes and back. read opens the file, parses it, then builds a PreparedReport from
 * the result, so a template is handed back only if it both parses and prepares; on any failure
 * *report is left as it was. write goes through QSaveFile, and baseName turns a path into an item
 * name.
 */
#include "ExplorerTemplateFile.h"

#include "PreparedReport.h"
#include "ReportError.h"
#include "TemplateStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool ExplorerTemplateFile::read(const QString &path, ReportTemplate *report, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("O arquivo \"%1\" não pôde ser lido: %2").arg(path, file.errorString());
        return false;
    }
    ReportTemplate loaded;
    QString reason;
    if (!TemplateStorage::read(file.readAll(), &loaded, &reason)) {
        *error = QStringLiteral("O arquivo \"%1\" não é um modelo de relatório: %2").arg(path, reason);
        return false;
    }
    // A template that parses but does not hold together would fail at
    // every print; refuse it here, where the user can still do something.
    try {
        // Built only to see whether it throws; the prepared object is dropped at once.
        PreparedReport prepared(loaded);
    } catch (const ReportError &e) {
        *error = QStringLiteral("O modelo do arquivo \"%1\" não pode ser usado: %2").arg(path, e.message());
        return false;
    }
    *report = loaded;
    return true;
}

bool ExplorerTemplateFile::write(const QString &path, const ReportTemplate &report, QString *error)
{
    QSaveFile file(path);
    // The checks short-circuit, so a failed open skips the write and the commit. QSaveFile writes
    // to a temporary file that commit() moves into place, so a failure at any step leaves an
    // existing file at the path unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(TemplateStorage::write(report)) < 0 || !file.commit()) {
        *error = QStringLiteral("O arquivo \"%1\" não pôde ser gravado: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString ExplorerTemplateFile::baseName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // Matched without regard to case, so "Caixa.BANDELI-REPORT.JSON" gives "Caixa"; a name with
    // another ending, such as "rel.v2.json", falls to completeBaseName, which drops only the last
    // suffix and gives "rel.v2".
    if (name.endsWith(extension, Qt::CaseInsensitive))
        return name.chopped(extension.size());
    return QFileInfo(path).completeBaseName();
}
