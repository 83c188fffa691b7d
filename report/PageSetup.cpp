/*
 * Resolves a page setup's paper name to a size in millimetres, from a fixed table of named sheets
 * or, for "Custom" and "Roll", from the setup's own width and height. pageSizeMm picks that size
 * and applies landscape; contentSizeMm takes the margins off it. Roll paper keeps height 0 in
 * both, so the layout sets the length.
 */
#include "PageSetup.h"

#include <QStringList>

namespace {
struct NamedPaper {
    const char *name;
    double width;
    double height;
};
// ISO and North American sheets, portrait, in millimetres.
constexpr NamedPaper namedPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"A6", 105, 148},
    {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};
}

QStringList PageSetup::paperNames()
{
    QStringList names;
    for (const NamedPaper &paper : namedPapers)
        names << QLatin1String(paper.name);
    return names;
}

QSizeF PageSetup::namedPaperSizeMm(const QString &name)
{
    for (const NamedPaper &paper : namedPapers)
        if (name == QLatin1String(paper.name))
            return {paper.width, paper.height};
    // A default QSizeF is invalid, which is how knownPaper tells an unknown name.
    return {};
}

bool PageSetup::knownPaper(const QString &name)
{
    return name == QLatin1String("Custom") || name == QLatin1String("Roll") || namedPaperSizeMm(name).isValid();
}

QSizeF PageSetup::pageSizeMm() const
{
    if (isRoll())
        return {widthMm, 0};
    QSizeF size = paper == QLatin1String("Custom") ? QSizeF(widthMm, heightMm) : namedPaperSizeMm(paper);
    // Landscape swaps the sides, so A4 210×297 becomes 297×210; roll paper returned earlier and is
    // never swapped.
    if (orientation == Orientation::Landscape)
        size.transpose();
    return size;
}

QSizeF PageSetup::contentSizeMm() const
{
    const QSizeF page = pageSizeMm();
    const double width = page.width() - marginsMm.left() - marginsMm.right();
    const double height = isRoll() ? 0 : page.height() - marginsMm.top() - marginsMm.bottom();
    return {width, height};
}
