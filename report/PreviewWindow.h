#pragma once

#include "RenderedDocument.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// The on-screen preview of one print: its pages one below the other at
// the page width. It does not block; it deletes itself when closed.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(RenderedDocument doc, const QString &document, QWidget *parent = nullptr);

    const RenderedDocument &document() const { return m_doc; }
    int pageCount() const { return int(m_doc.pages.size()); }

    // A page drawn as an image of the given width in pixels, white paper.
    static QImage pageImage(const RenderedDocument &doc, int page, int widthPx);

private:
    RenderedDocument m_doc;
    QVBoxLayout *m_pages = nullptr;
};
