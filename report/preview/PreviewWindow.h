#pragma once

#include "report/RenderedDocument.h"
#include "queue/ReportPrinting.h"

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

// The on-screen preview of one document, the same window for a queue's
// preview, the explorer and the designer. One page at a time, with a
// toolbar: print (on a printer the user picks, the queue's one proposed),
// export to PDF, zoom in and out, fit to width, whole page, and the first,
// previous, next and last page with "página N de M". Esc and Ctrl+W close
// it. It does not block; it deletes itself when closed.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Prints the document on the named printer (a seam: tests record).
    using PrintFunction = std::function<PrintOutcome(const RenderedDocument &, const QString &printer,
                                                     const QString &document)>;
    // How every preview without a print function of its own prints: the
    // workstation's printers, which the devices install (they open
    // previews, so the preview cannot know them). Until then only the
    // PDF folders print.
    static void setDefaultPrintFunction(PrintFunction print);
    static bool hasDefaultPrintFunction();
    // Asks which printer to print on, the proposed one preselected; empty
    // when the user cancels.
    using PrinterChooser = std::function<QString(QWidget *parent, const QStringList &printers, const QString &proposed)>;
    // Asks where to export the PDF; empty when the user cancels.
    using SaveFileChooser = std::function<QString(QWidget *parent, const QString &proposedPath)>;

    enum class Fit { None, Width, Page };

    // printerName: the printer proposed when the user prints (the queue's).
    PreviewWindow(RenderedDocument doc, const QString &document, QWidget *parent = nullptr,
                  const QString &printerName = QString());

    const RenderedDocument &document() const { return m_doc; }
    int pageCount() const { return int(m_doc.pages.size()); }
    int currentPage() const { return m_page; } // from 0
    double zoom() const { return m_zoom; }      // 1.0: the page's size on paper at 96 dpi
    Fit fit() const { return m_fit; }
    QString pageText() const;                   // "página N de M"
    QString printerName() const { return m_printerName; }
    QToolBar *toolBar() const { return m_toolBar; }
    // A queue's preview takes the place of the paper: the document is
    // recorded as printed. This yellow strip above the page says so; hidden
    // until set, an empty text hides it again.
    void setRecordedBanner(const QString &text);
    QLabel *recordedBanner() const { return m_banner; }
    static inline const QString recordedText = QStringLiteral(
        "Este documento foi registrado como impresso: a fila não vai imprimi-lo de novo. Para tê-lo em papel, use "
        "\"Imprimir…\" aqui ou um duplo clique na lista de impressos.");

    // Shows the window inside the available part of its screen, the page
    // fitted to the width.
    void showFitted();

    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    // Asks for a printer and prints; a failure is shown in a box.
    void printDocument();
    // Asks for a file and writes the document as PDF into it. Returns the
    // path written, empty when cancelled or failed (a box says why).
    QString exportPdf();

    void setPrintFunction(PrintFunction print) { m_print = std::move(print); }
    void setPrinterChooser(PrinterChooser chooser) { m_choosePrinter = std::move(chooser); }
    void setSaveFileChooser(SaveFileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setPrinterNames(const QStringList &names) { m_printerNames = names; }

    // A page drawn as an image of the given width in pixels, white paper.
    static QImage pageImage(const RenderedDocument &doc, int page, int widthPx);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolBar();
    void goTo(int page);
    void setZoom(double zoom, Fit fit);
    void applyFit();
    void redraw();
    double naturalWidthPx() const;
    QStringList installedPrinters() const;

    RenderedDocument m_doc;
    QString m_documentName;
    QString m_printerName;
    QToolBar *m_toolBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageView = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_banner = nullptr;
    QAction *m_first = nullptr;
    QAction *m_previous = nullptr;
    QAction *m_next = nullptr;
    QAction *m_last = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    Fit m_fit = Fit::Width;
    int m_drawnWidth = 0;
    int m_drawnPage = -1;
    bool m_drawing = false;   // a page image is being drawn on the worker
    bool m_drawAgain = false; // asked for another one meanwhile
    PrintFunction m_print;
    PrinterChooser m_choosePrinter;
    SaveFileChooser m_chooseFile;
    QStringList m_printerNames; // empty: the installed printers
};
