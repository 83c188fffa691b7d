#pragma once

#include "report/RenderedDocument.h"

#include <QWidget>

class QLabel;
class QScrollArea;

// The on-screen preview of one print: its pages one below the other,
// zoomed to the window's width (at most two and a half times their size
// on paper). It does not block; it deletes itself when closed.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(RenderedDocument doc, const QString &document, QWidget *parent = nullptr);

    const RenderedDocument &document() const { return m_doc; }
    int pageCount() const { return int(m_doc.pages.size()); }

    // A page drawn as an image of the given width in pixels, white paper.
    static QImage pageImage(const RenderedDocument &doc, int page, int widthPx);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPagesAt(int widthPx);

    RenderedDocument m_doc;
    QScrollArea *m_scroll = nullptr;
    QList<QLabel *> m_pages;
    int m_pageWidthPx = 0;
};
