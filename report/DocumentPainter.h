#pragma once

#include "RenderedDocument.h"

class QPagedPaintDevice;
class QPainter;

// Paints laid-out pages. Coordinates in millimetres become device pixels
// here, so one document paints the same on a PDF, a printer or the screen.
class DocumentPainter {
public:
    // Paints one page on a painter whose origin is the paper's top left
    // corner, at the given device pixels per millimetre.
    static void paintPage(QPainter &painter, const RenderedPage &page, double dotsPerMm);

    // Sets the device's page to the document's size without margins.
    static bool setPageSize(QPagedPaintDevice &device, const QSizeF &sizeMm);

    // Paints every page on an open painter of a paged device (which must
    // already have the document's page size); false when the device
    // refused a new page.
    static bool paintAll(QPainter &painter, QPagedPaintDevice &device, const RenderedDocument &doc);
};
