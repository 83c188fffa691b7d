#include "PdfOutput.h"

#include "CairoPdf.h"
#include "DocumentPainter.h"
#include "ReportError.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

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
        writer.setResolution(1200);
        if (!DocumentPainter::setPageSize(writer, doc.pageSizeMm))
            throw ReportError(QStringLiteral("tamanho de página inválido para PDF"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("não foi possível iniciar o PDF"));
        const bool painted = DocumentPainter::paintAll(painter, writer, doc);
        if (!painter.end() || !painted)
            throw ReportError(QStringLiteral("não foi possível gerar o PDF"));
    }
    return bytes;
}
}

QByteArray PdfOutput::toBytes(const RenderedDocument &doc)
{
#ifdef BANDELI_HAVE_CAIRO
    QByteArray bytes = CairoPdf::toBytes(doc);
    if (!bytes.isEmpty())
        return bytes;
#endif
    return throughQt(doc);
}

QString PdfOutput::safeFileStem(const QString &document)
{
    QString stem;
    for (const QChar c : document) {
        const bool safe = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('_') || c == QLatin1Char('-');
        stem += safe ? c : QLatin1Char('-');
    }
    stem = stem.left(80);
    return stem.isEmpty() ? QStringLiteral("relatorio") : stem;
}

QString PdfOutput::writeToFolder(const RenderedDocument &doc, const QString &folder, const QString &document,
                                 const QDateTime &at)
{
    if (folder.trimmed().isEmpty())
        throw ReportError(QStringLiteral("a impressora PDF não informa a pasta (use PDF:<pasta>)"));
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        throw ReportError(QStringLiteral("não foi possível criar a pasta \"%1\"").arg(QDir::toNativeSeparators(folder)));

    const QByteArray bytes = toBytes(doc);
    const QString base = at.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + QLatin1Char('_') + safeFileStem(document);
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1-%2.pdf").arg(base).arg(n));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ReportError(QStringLiteral("não foi possível gravar \"%1\": %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    return path;
}
