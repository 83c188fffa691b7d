/*
 * Shows a rendered document one page at a time in a non-blocking window that deletes itself when
 * closed, and lets the user print it or export it as PDF. The constructor builds the toolbar, then
 * the scroll area holding the page label, then the hidden banner, and goTo(0) sets the page
 * counter. Page changes, zoom buttons, fit modes and resizes all end in redraw. redraw renders the
 * current page at the current zoom through RenderWorker, and it skips the work when the width and
 * page match the last image drawn. Printing and file choosing go through functions that can be
 * replaced; without them the window falls back to dialogs and a print function shared by the whole
 * process.
 */
#include "PreviewWindow.h"

#include "report/DocumentPainter.h"
#include "report/PdfOutput.h"
#include "report/RenderWorker.h"
#include "report/ReportDevices.h"

#include "util/AppError.h"
#include "util/UserDialogs.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScopedValueRollback>

#include <utility>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Pixels per millimetre on a 96 dpi screen, about 3.78. Zoom 1.0 draws the page at this density,
// so an 80 mm roll is about 302 pixels wide.
constexpr double screenDotsPerMm = 96 / 25.4;
// Each zoom step multiplies or divides by this, so two steps in from 1.0 give 1.5625. setZoom
// clamps every result to the range below.
constexpr double zoomStep = 1.25;
constexpr double minimumZoom = 0.25;
constexpr double maximumZoom = 5.0;
// Room around the page inside the scroll area.
constexpr int pageMargin = 16;
// Part of the available screen the window takes when it opens.
constexpr double screenShare = 0.95;
// The window is never narrower than its toolbar needs.
constexpr int toolBarWidth = 760;

// pageOfText is filled by pageText with the 1-based page and the page count.
const QString titleText = QStringLiteral("Visualizar - %1");
const QString pageOfText = QStringLiteral("página %1 de %2");
const QString printTitle = QStringLiteral("Imprimir");
const QString printerLabel = QStringLiteral("Impressora:");
const QString noPrinterText = QStringLiteral("Nenhuma impressora está instalada neste computador.");
const QString printFailedText = QStringLiteral("Não foi possível imprimir: %1");
const QString exportTitle = QStringLiteral("Exportar para PDF");
const QString exportFilter = QStringLiteral("Documentos PDF (*.pdf)");
const QString exportFailedText = QStringLiteral("Não foi possível gravar o PDF \"%1\": %2");

// Offers the printers in a list that cannot be edited, with the proposed one preselected. When the
// proposed name is not in the list, indexOf gives -1 and qMax turns it into the first entry. A
// cancelled dialog yields an empty string, which printDocument takes as no print.
QString askPrinter(QWidget *parent, const QStringList &printers, const QString &proposed)
{
    bool ok = false;
    const int index = qMax(0, int(printers.indexOf(proposed)));
    const QString chosen = QInputDialog::getItem(parent, printTitle, printerLabel, printers, index, false, &ok);
    return ok ? chosen : QString();
}

QString askSaveFile(QWidget *parent, const QString &proposedPath)
{
    return QFileDialog::getSaveFileName(parent, exportTitle, proposedPath, exportFilter);
}

// A function-local static holding the function set through setDefaultPrintFunction. It starts
// empty, so hasDefaultPrintFunction is false until one is installed, and every preview in the
// process shares it.
PreviewWindow::PrintFunction &installedPrint()
{
    static PreviewWindow::PrintFunction print;
    return print;
}

// Returns the installed default when one is set, otherwise a function that prints through a newly
// constructed ReportDevices. It is read at each print, so a function installed after a preview
// opened still applies to that preview.
PreviewWindow::PrintFunction defaultPrint()
{
    if (installedPrint())
        return installedPrint();
    return [](const RenderedDocument &doc, const QString &printer, const QString &document) {
        return ReportDevices().print(doc, printer, document);
    };
}
}

void PreviewWindow::setDefaultPrintFunction(PrintFunction print) { installedPrint() = std::move(print); }

bool PreviewWindow::hasDefaultPrintFunction() { return bool(installedPrint()); }

// Qt::Window makes the preview a top-level window even when it has a parent. WA_DeleteOnClose
// frees it when it closes, so a plain pointer to it is not usable after close.
PreviewWindow::PreviewWindow(RenderedDocument doc, const QString &document, QWidget *parent, const QString &printerName)
    : QWidget(parent, Qt::Window), m_doc(std::move(doc)), m_documentName(document), m_printerName(printerName)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(titleText.arg(document));
    setWindowModality(Qt::NonModal);

    // The toolbar is built first because the layout below adds m_toolBar, and goTo needs the
    // navigation actions and page label that buildToolBar creates.
    buildToolBar();
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageView = new QLabel;
    m_pageView->setContentsMargins(pageMargin, pageMargin, pageMargin, pageMargin);
    m_pageView->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setWidget(m_pageView);
    // With a resizable widget the label fills the viewport, and its alignment keeps a narrower
    // page centred at the top.
    m_scroll->setWidgetResizable(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("recordedBanner"));
    m_banner->setWordWrap(true);
    QFont bannerFont = m_banner->font();
    bannerFont.setBold(true);
    m_banner->setFont(bannerFont);
    m_banner->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; color: #5a4500; padding: 4px; }"));
    m_banner->hide();
    layout->addWidget(m_toolBar);
    layout->addWidget(m_banner);
    layout->addWidget(m_scroll, 1);
    // Sets the page label and the enabled state of the navigation buttons for page 0. The viewport
    // is not at its final size yet, so showFitted or a later resize fits the zoom again.
    goTo(0);
}

// An empty text hides the strip, so passing an empty string clears it.
void PreviewWindow::setRecordedBanner(const QString &text)
{
    m_banner->setText(text);
    m_banner->setVisible(!text.isEmpty());
}

void PreviewWindow::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("previewToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Shortcuts work wherever the focus is inside the window.
    const auto add = [this](const QString &text, const QString &tip, QList<QKeySequence> keys, auto slot) {
        QAction *action = m_toolBar->addAction(text, this, slot);
        action->setToolTip(keys.isEmpty() ? tip : QStringLiteral("%1 (%2)").arg(tip, keys.first().toString(QKeySequence::NativeText)));
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        return action;
    };
    add(QStringLiteral("Imprimir…"), QStringLiteral("Imprimir em uma impressora"), {QKeySequence::Print},
        &PreviewWindow::printDocument);
    add(QStringLiteral("PDF…"), QStringLiteral("Exportar: gravar o documento em um arquivo PDF"),
        {QKeySequence(Qt::CTRL | Qt::Key_E)}, [this] { exportPdf(); });
    m_toolBar->addSeparator();
    add(QStringLiteral("Zoom +"), QStringLiteral("Aumentar o zoom"),
        {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)}, &PreviewWindow::zoomIn);
    add(QStringLiteral("Zoom −"), QStringLiteral("Diminuir o zoom"), {QKeySequence::ZoomOut}, &PreviewWindow::zoomOut);
    add(QStringLiteral("Largura"), QStringLiteral("Ajustar à largura"), {QKeySequence(Qt::CTRL | Qt::Key_1)},
        &PreviewWindow::fitWidth);
    add(QStringLiteral("Página"), QStringLiteral("Mostrar a página inteira"), {QKeySequence(Qt::CTRL | Qt::Key_2)},
        &PreviewWindow::fitPage);
    m_toolBar->addSeparator();
    // The four navigation actions are kept in members so goTo can disable them at either end of
    // the document.
    m_first = add(QStringLiteral("«"), QStringLiteral("Primeira página"), {QKeySequence(Qt::Key_Home)}, &PreviewWindow::firstPage);
    m_previous = add(QStringLiteral("‹"), QStringLiteral("Página anterior"), {QKeySequence(Qt::Key_PageUp)},
                     &PreviewWindow::previousPage);
    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    m_toolBar->addWidget(m_pageLabel);
    m_next = add(QStringLiteral("›"), QStringLiteral("Próxima página"), {QKeySequence(Qt::Key_PageDown)},
                 &PreviewWindow::nextPage);
    m_last = add(QStringLiteral("»"), QStringLiteral("Última página"), {QKeySequence(Qt::Key_End)}, &PreviewWindow::lastPage);
    m_toolBar->addSeparator();
    add(QStringLiteral("Fechar"), QStringLiteral("Fechar a visualização"),
        {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}, &QWidget::close);
}

// With no pages it reads "página 0 de 0". Otherwise the number shown is the 0-based m_page plus
// one.
QString PreviewWindow::pageText() const { return pageOfText.arg(pageCount() ? m_page + 1 : 0).arg(pageCount()); }

void PreviewWindow::showFitted()
{
    // The width is the page's natural width plus both margins and 40 pixels, raised to at least
    // the toolbar width and capped at 95% of the available width. The height always takes 95% of
    // the available height. For example, a 210 mm page on an area 1920 pixels wide: 793 + 32 + 40
    // = 865, which is above 760 and below 1824, so the width is 865.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        const int width = qMin(int(area.width() * screenShare),
                               qMax(toolBarWidth, int(naturalWidthPx()) + 2 * pageMargin + 40));
        const int height = int(area.height() * screenShare);
        // The frame the window manager adds is not known before the
        // window is shown; the share of the screen leaves room for it.
        resize(width, height);
        // Centres the window on the available area. With no screen at all, the size and position
        // are left unchanged.
        move(area.center() - QPoint(width / 2, height / 2));
    }
    // Fit to width is set here and applied after show(), when the viewport has its shown size;
    // before show() the fit would use the unshown size.
    m_fit = Fit::Width;
    show();
    applyFit();
}

void PreviewWindow::firstPage() { goTo(0); }
void PreviewWindow::previousPage() { goTo(m_page - 1); }
void PreviewWindow::nextPage() { goTo(m_page + 1); }
void PreviewWindow::lastPage() { goTo(pageCount() - 1); }

void PreviewWindow::goTo(int page)
{
    // Clamps any request into 0..pageCount-1, so "previous" on the first page or "next" on the
    // last one keeps the same page. qMax keeps the upper bound at 0 for an empty document.
    m_page = qBound(0, page, qMax(0, pageCount() - 1));
    m_pageLabel->setText(pageText());
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pageCount());
    m_last->setEnabled(m_page + 1 < pageCount());
    // Goes through applyFit so the fit mode is recomputed for the new page, then scrolls back to
    // the top of the page.
    applyFit();
    m_scroll->verticalScrollBar()->setValue(0);
}

// An explicit zoom turns fit mode off, so later resizes keep this zoom instead of fitting again.
void PreviewWindow::zoomIn() { setZoom(m_zoom * zoomStep, Fit::None); }
void PreviewWindow::zoomOut() { setZoom(m_zoom / zoomStep, Fit::None); }

void PreviewWindow::fitWidth()
{
    m_fit = Fit::Width;
    applyFit();
}

void PreviewWindow::fitPage()
{
    m_fit = Fit::Page;
    applyFit();
}

void PreviewWindow::setZoom(double zoom, Fit fit)
{
    // Clamps the zoom to 0.25..5.0, so zooming in from 5.0 stays at 5.0.
    m_zoom = qBound(minimumZoom, zoom, maximumZoom);
    m_fit = fit;
    redraw();
}

// Fits the page inside the viewport minus the margin on each side. Width fit divides the room's
// width by the page's natural width. Page fit takes the smaller of the width and height ratios, so
// a tall page shrinks until all of it is visible. With no room the zoom is kept, and with
// Fit::None this only redraws. Example: an 80 mm roll (about 302 pixels) in a room 636 pixels wide
// gets about 2.1 at width fit.
void PreviewWindow::applyFit()
{
    const QSize room = m_scroll->viewport()->size() - QSize(2 * pageMargin, 2 * pageMargin);
    const double natural = naturalWidthPx();
    const double naturalHeight = qMax(1.0, m_doc.pageSizeMm.height() * screenDotsPerMm);
    if (m_fit == Fit::Width && room.width() > 0)
        m_zoom = qBound(minimumZoom, room.width() / natural, maximumZoom);
    else if (m_fit == Fit::Page && room.width() > 0 && room.height() > 0)
        m_zoom = qBound(minimumZoom, qMin(room.width() / natural, room.height() / naturalHeight), maximumZoom);
    redraw();
}

void PreviewWindow::redraw()
{
    // An empty document shows nothing and leaves the remembered width and page as they were.
    if (pageCount() == 0) {
        m_pageView->clear();
        return;
    }
    // The image width in pixels for the current zoom. It is compared with the last image drawn so
    // that a repeat request draws nothing.
    const int width = qMax(1, qRound(naturalWidthPx() * m_zoom));
    if (width == m_drawnWidth && m_page == m_drawnPage)
        return;
    // A long roll is one page metres tall: it is drawn off the window's
    // thread. Asked again meanwhile (a resize), it is drawn once more after.
    if (m_drawing) {
        // The page being drawn runs redraw once more when it is finished, using the zoom and page
        // current at that point.
        m_drawAgain = true;
        return;
    }
    // The page is copied before drawing, so the result is recorded under the page it was drawn for
    // even if m_page changes meanwhile.
    const int page = m_page;
    QImage image;
    {
        // m_drawing is true only while the worker runs, and the rollback resets it when this scope
        // ends, even if run throws.
        const QScopedValueRollback<bool> drawing(m_drawing, true);
        RenderWorker::run([&] { image = pageImage(m_doc, page, width); });
    }
    m_drawnWidth = width;
    m_drawnPage = page;
    m_pageView->setPixmap(QPixmap::fromImage(std::move(image)));
    // std::exchange clears the flag and reports whether a request came in meanwhile. The repeated
    // call compares against the width and page just drawn, so it draws again only if one of them
    // changed.
    if (std::exchange(m_drawAgain, false))
        redraw();
}

// The page width at zoom 1.0 in screen pixels. It is never below 1, so the fit ratios never divide
// by zero.
double PreviewWindow::naturalWidthPx() const { return qMax(1.0, m_doc.pageSizeMm.width() * screenDotsPerMm); }

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Fits again on every resize unless the user chose an explicit zoom.
    if (m_fit != Fit::None)
        applyFit();
}

QStringList PreviewWindow::installedPrinters() const
{
    // A list set through setPrinterNames replaces the system's list.
    return m_printerNames.isEmpty() ? QPrinterInfo::availablePrinterNames() : m_printerNames;
}

// An empty printer list stops with a warning before any chooser is asked. A cancelled choice
// prints nothing and shows nothing. The window's own print function takes precedence over the
// default, and any outcome other than Printed shows its reason in an error box.
void PreviewWindow::printDocument()
{
    const QStringList printers = installedPrinters();
    if (printers.isEmpty()) {
        UserDialogs::current().message(noPrinterText, printTitle, DialogIcon::Warning);
        return;
    }
    const QString chosen = m_choosePrinter ? m_choosePrinter(this, printers, m_printerName)
                                           : askPrinter(this, printers, m_printerName);
    if (chosen.isEmpty())
        return;
    const PrintOutcome outcome = m_print ? m_print(m_doc, chosen, m_documentName)
                                         : defaultPrint()(m_doc, chosen, m_documentName);
    if (outcome.status != PrintOutcome::Printed)
        UserDialogs::current().message(printFailedText.arg(outcome.reason), printTitle, DialogIcon::Error);
}

QString PreviewWindow::exportPdf()
{
    // The user's documents folder when there is one, else the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // The proposed file is the chosen folder, then the stem PdfOutput::safeFileStem makes from the
    // document name, then ".pdf".
    const QString proposed = folder + QLatin1Char('/') + PdfOutput::safeFileStem(m_documentName) + QStringLiteral(".pdf");
    QString path = m_chooseFile ? m_chooseFile(this, proposed) : askSaveFile(this, proposed);
    if (path.isEmpty())
        return {};
    // The suffix check ignores case, so "relatorio" becomes "relatorio.pdf" while "RELATORIO.PDF"
    // stays as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Failures while building or writing the PDF arrive as AppError and end in one error box
    // naming the path, and an empty string is returned. QSaveFile writes to a temporary file and
    // replaces the target only on commit, so a failed write leaves an existing file as it was.
    try {
        const QByteArray bytes = PdfOutput::toBytes(m_doc);
        QSaveFile file(path);
        // A missing target folder gets its own message before the file is opened.
        if (!QFileInfo(path).absoluteDir().exists())
            throw AppError(QStringLiteral("a pasta não existe"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw AppError(file.errorString());
    } catch (const AppError &error) {
        UserDialogs::current().message(exportFailedText.arg(QDir::toNativeSeparators(path), error.message()), exportTitle,
                                       DialogIcon::Error);
        return {};
    }
    return path;
}

// Scales millimetres to the requested width: dots per millimetre is widthPx divided by the page
// width, and the image height follows from that. For example, an 80 by 200 mm page at 400 pixels
// gives 5 dots/mm, an image of 400 by 1000 pixels, and 5000 dots per metre. page must be a valid
// index in doc.pages.
QImage PreviewWindow::pageImage(const RenderedDocument &doc, int page, int widthPx)
{
    const double dotsPerMm = widthPx / qMax(1.0, doc.pageSizeMm.width());
    QImage image(widthPx, qMax(1, qRound(doc.pageSizeMm.height() * dotsPerMm)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    DocumentPainter::paintPage(painter, doc.pages.at(page), dotsPerMm);
    // Text cut at its box's edge gets a red frame here, on screen only.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(220, 0, 0), qMax(1.0, dotsPerMm * 0.3)));
    painter.setBrush(Qt::NoBrush);
    // Each item flagged cut is framed over its rectangle, converted from millimetres with the same
    // scale as the page.
    for (const RenderedItem &item : doc.pages.at(page).items)
        if (item.cut) {
            const QRectF r = item.rectMm;
            painter.drawRect(QRectF(r.x() * dotsPerMm, r.y() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm));
        }
    return image;
}
