/*
 * Turns a rendered document into PDF bytes and writes them into a folder. toBytes tries the
 * build's own writer first and falls back to QPdfWriter when that yields nothing. writeToFolder
 * creates the folder, names the file by time and document, and writes through QSaveFile so no
 * partial file is left. Each failure is thrown as a ReportError whose text comes from
 * folderFailure. The cause is chosen from mayWriteInto and the disk's free space.
 */
#include "PdfOutput.h"

#include "CairoPdf.h"
#include "DocumentPainter.h"
#include "GlyphPdf.h"
#include "ReportError.h"

#include "util/FileStem.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStorageInfo>

namespace {
QByteArray throughQt(const RenderedDocument &doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Bandeli"));
        writer.setTitle(doc.title);
        // 1200 matches pdfPageResolution, so Qt lays text out at the same sizes whichever writer
        // produced the document.
        writer.setResolution(1200);
        if (!DocumentPainter::setPageSize(writer, doc.pageSizeMm))
            throw ReportError(QStringLiteral("tamanho de página inválido para PDF"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("não foi possível iniciar o PDF"));
        // Painting result is kept so painter.end() still runs before any throw.
        const bool painted = DocumentPainter::paintAll(painter, writer, doc);
        if (!painter.end() || !painted)
            throw ReportError(QStringLiteral("não foi possível gerar o PDF"));
    }
    return bytes;
}
}

QByteArray PdfOutput::toBytes(const RenderedDocument &doc)
{
    // Cairo where the build has it, the writer of our own elsewhere; Qt's
    // writer for a document in a font neither can embed.
#ifdef BANDELI_HAVE_CAIRO
    QByteArray bytes = CairoPdf::toBytes(doc);
#else
    QByteArray bytes = GlyphPdf::toBytes(doc);
#endif
    // An empty result means a font could not be embedded; Qt's writer handles that document
    // instead.
    if (!bytes.isEmpty())
        return bytes;
    return throughQt(doc);
}

QString PdfOutput::safeFileStem(const QString &document) { return fileStem(document); }

QString PdfOutput::folderFailure(FolderProblem problem, const QString &folder, const QString &systemText)
{
    const QString shown = QDir::toNativeSeparators(folder);
    QString sentence;
    switch (problem) {
    case FolderProblem::NoPermission:
        sentence = QStringLiteral("O Bandeli não tem permissão para gravar na pasta \"%1\". Peça ao responsável pelo "
                                  "computador para liberar a gravação nela, ou indique outra pasta para a impressora PDF.")
                       .arg(shown);
        break;
    case FolderProblem::DiskFull:
        sentence = QStringLiteral("O disco da pasta \"%1\" está cheio. Libere espaço nele (apague ou mova arquivos "
                                  "antigos) e o documento será gravado na próxima tentativa.")
                       .arg(shown);
        break;
    case FolderProblem::Other:
        // Causes without their own advice pass the system's words through unchanged, with no
        // sentence in front.
        return systemText;
    }
    return sentence + QStringLiteral(" Mensagem do sistema: ") + systemText;
}

namespace {
// The folder itself, or its nearest parent that exists: whether the
// program may write there tells a refused folder from other faults.
bool mayWriteInto(const QString &folder)
{
    QFileInfo info(folder);
    // Climbs to the nearest existing ancestor: "D:/a/b/c" missing becomes "D:/a/b", then "D:/a",
    // and so on; it stops at the root or where a path is its own parent.
    while (!info.exists() && !info.isRoot() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    return info.exists() && info.isWritable();
}
}

QString PdfOutput::writeToFolder(const RenderedDocument &doc, const QString &folder, const QString &document,
                                 const QDateTime &at)
{
    if (folder.trimmed().isEmpty())
        throw ReportError(QStringLiteral("a impressora PDF não informa a pasta (use PDF:<pasta>)"));
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))) {
        const QString words =
            QStringLiteral("não foi possível criar a pasta \"%1\"").arg(QDir::toNativeSeparators(folder));
        // When the nearest existing folder is writable, permission is not why mkpath failed, so
        // the cause is left as Other.
        throw ReportError(folderFailure(mayWriteInto(folder) ? FolderProblem::Other : FolderProblem::NoPermission,
                                        folder, words));
    }

    const QByteArray bytes = toBytes(doc);
    // Milliseconds in the name keep two prints in the same second apart, e.g.
    // "20261212-101502-123_1_1-4711".
    const QString base = at.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QLatin1Char('_') + safeFileStem(document);
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    // A name already taken gets a counter from 2: "base-2.pdf", then "base-3.pdf".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.pdf").arg(base).arg(n));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString words =
            QStringLiteral("não foi possível gravar \"%1\": %2").arg(QDir::toNativeSeparators(path), file.errorString());
        const QStorageInfo disk(dir.absolutePath());
        // Permission is checked before space; a full disk is assumed only when the free bytes are
        // under the document's size plus 4096 bytes of slack.
        const FolderProblem problem = !mayWriteInto(dir.absolutePath()) ? FolderProblem::NoPermission
            : disk.isValid() && disk.bytesAvailable() < bytes.size() + 4096 ? FolderProblem::DiskFull
                                                                             : FolderProblem::Other;
        throw ReportError(folderFailure(problem, folder, words));
    }
    return path;
}
