#pragma once

#include "RenderedDocument.h"

#include <QByteArray>

// Writes laid-out documents as PDF through cairo's PDF surface.
//
// Qt lays the text out as it does for any device, through the same
// DocumentPainter; only the writing differs. Qt's own PDF writer rebuilds
// every embedded font's whole Unicode map (65,536 look-ups per font) and
// re-reads glyph outlines for every document, most of a small receipt's
// time; cairo subsets the fonts from the glyphs used alone.
namespace CairoPdf {
// The whole document as PDF bytes, made in memory; empty when a font of
// the document is one fontconfig does not know (the caller then writes it
// another way). Throws ReportError when the page size is invalid or cairo
// fails.
QByteArray toBytes(const RenderedDocument &doc);
}
