#pragma once

#include "RenderedDocument.h"

#include <QByteArray>

// Writes laid-out documents as PDF where there is no cairo (the Windows
// build). Qt's own PDF writer, the other way, rebuilds every embedded
// font's whole Unicode map (65,536 look-ups per font) and reads the font
// again for every document: most of a small receipt's time.
//
// Qt lays the text out as for any device, through the same DocumentPainter;
// the glyphs Qt shaped go into the PDF as they are, each font embedded as a
// TrueType subset of the glyphs the document uses, with the map from glyph
// to letter that lets the text be read back and searched. What is learnt of
// a font (its tables, the letter of each glyph) is kept for the process's
// life and shared by every document, on any thread: a store uses a handful
// of fonts.
//
// Solid fills, strokes (width, caps, joins, dashes), clips, transformations,
// images and text are written; gradients and transparency are not (the
// documents use neither; colours are written opaque).
namespace GlyphPdf {
// The whole document as PDF bytes, made in memory; empty when a font of
// the document is no TrueType font with outlines (the caller then writes
// it another way). Throws ReportError when the page size is invalid.
QByteArray toBytes(const RenderedDocument &doc);
}
