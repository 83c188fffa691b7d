/*
 * Lets the user edit the report template held in m_report: a canvas in the centre, tabbed panels
 * on the left for bands, page, parameters and data views, and docks on the right for element
 * properties and a live preview. Every edit from the canvas or a panel ends in markModified or in
 * onStructureChanged. onStructureChanged clears the property panel and rebuilds the canvas and
 * band list, because bands and elements may have moved. While the preview dock is visible, each
 * edit restarts a single-shot timer, and refreshPreview renders the first page after a pause.
 * Saving first builds a PreparedReport as a trial, then hands the template to m_saveHandler;
 * closing asks to save when there are unsaved changes.
 */
#include "DesignerWindow.h"

#include "DesignerBandPanel.h"
#include "DesignerCanvas.h"
#include "DesignerDataPanel.h"
#include "DesignerPagePanel.h"
#include "DesignerParameterPanel.h"
#include "DesignerPropertyPanel.h"
#include "PreparedReport.h"
#include "PreviewWindow.h"
#include "Report.h"
#include "ReportError.h"
#include "TDMrb.h"

#include "util/AppError.h"
#include "util/Clock.h"
#include "util/UserDialogs.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

namespace {
// The live preview waits for a pause in the editing, so that typing does
// not run the views on every key.
constexpr int previewDelayMs = 600;
// Width in pixels of the page image that refreshPreview asks PreviewWindow::pageImage to draw in
// the preview dock.
constexpr int previewWidthPx = 420;

// Starting rectangle in millimetres (x, y, width, height) for a new element of each kind. Lines
// get zero height, so DocumentPainter draws them from the top-left to the bottom-right corner as a
// horizontal stroke from (2,1) to (42,1). Any kind not listed, such as text or fields, gets 40 x
// 5.
QRectF defaultRect(ReportElement::Kind kind)
{
    switch (kind) {
    case ReportElement::Kind::Line:
        return {2, 1, 40, 0};
    case ReportElement::Kind::Rectangle:
        return {2, 1, 30, 10};
    case ReportElement::Kind::Image:
        return {2, 1, 20, 20};
    default:
        return {2, 1, 40, 5};
    }
}
}

// The order matters: the canvas and timer come first because buildDocks connects the preview dock
// to m_previewTimer. The panels must exist before the connections below refer to m_bands,
// m_properties, m_page, m_parameters and m_data.
DesignerWindow::DesignerWindow(const ReportTemplate &report, TDMrb *dmrb, QWidget *parent)
    : QMainWindow(parent), m_report(report), m_dmrb(dmrb)
{
    // The window deletes itself once closed, so accepting in closeEvent ends its life.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(TDMrb::CaptionDesigner);
    resize(600, 400);
    move(100, 50);

    m_canvas = new DesignerCanvas(&m_report);
    setCentralWidget(m_canvas);
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(previewDelayMs);
    connect(m_previewTimer, &QTimer::timeout, this, &DesignerWindow::refreshPreview);

    buildToolBar();
    buildDocks();

    connect(m_canvas, &DesignerCanvas::selectionMoved, this, &DesignerWindow::onSelectionChanged);
    connect(m_canvas, &DesignerCanvas::elementEdited, this, [this] {
        onSelectionChanged(); // the panel shows the new place
        markModified();
    });
    connect(m_canvas, &DesignerCanvas::currentBandChanged, this,
            [this] { m_bands->setCurrentBand(m_canvas->currentBand()); });
    connect(m_bands, &DesignerBandPanel::currentBandChanged, this,
            [this] { m_canvas->setCurrentBand(m_bands->currentBand()); });
    connect(m_properties, &DesignerPropertyPanel::changed, this, [this] {
        m_canvas->refreshElement(m_canvas->selectedElement());
        markModified();
    });
    connect(m_page, &DesignerPagePanel::changed, this, &DesignerWindow::onStructureChanged);
    connect(m_parameters, &DesignerParameterPanel::changed, this, &DesignerWindow::markModified);
    connect(m_data, &DesignerDataPanel::changed, this, &DesignerWindow::markModified);
    connect(m_data, &DesignerDataPanel::structureChanged, this, &DesignerWindow::onStructureChanged);
    connect(m_bands, &DesignerBandPanel::changed, this, [this] {
        m_canvas->rebuild();
        markModified();
    });
    connect(m_bands, &DesignerBandPanel::structureChanged, this, &DesignerWindow::onStructureChanged);

    // The canvas and band panel both start on the first band in display order. value(0) gives a
    // default-constructed ref when the report has no bands.
    const DesignerBandRef first = DesignerBandRef::displayOrder(m_report).value(0);
    m_canvas->setCurrentBand(first);
    m_bands->setCurrentBand(first);
}

void DesignerWindow::buildToolBar()
{
    QToolBar *tools = addToolBar(QStringLiteral("Relatório"));
    tools->setObjectName(QStringLiteral("designerTools"));
    QAction *saveAction = tools->addAction(QStringLiteral("Gravar"), this, [this] { save(); });
    saveAction->setShortcut(QKeySequence::Save);
    tools->addSeparator();
    // Each toolbar action captures its own kind by value, so one lambda per entry adds that kind.
    // fromUtf8 is needed because several captions have accented letters.
    const struct {
        const char *text;
        ReportElement::Kind kind;
    } kinds[] = {{"Texto", ReportElement::Kind::Label},       {"Campo", ReportElement::Kind::Field},
                 {"Expressão", ReportElement::Kind::Expression}, {"Linha", ReportElement::Kind::Line},
                 {"Retângulo", ReportElement::Kind::Rectangle}, {"Imagem", ReportElement::Kind::Image}};
    for (const auto &k : kinds) {
        const ReportElement::Kind kind = k.kind;
        tools->addAction(QString::fromUtf8(k.text), this, [this, kind] { addElement(kind); });
    }
    QAction *remove = tools->addAction(QStringLiteral("Apagar elemento"), this, &DesignerWindow::removeSelectedElement);
    remove->setShortcut(QKeySequence::Delete);
    tools->addSeparator();
    tools->addAction(QStringLiteral("Visualizar"), this, &DesignerWindow::openPreviewWindow);
}

void DesignerWindow::buildDocks()
{
    m_page = new DesignerPagePanel;
    // The panels receive pointers into m_report rather than values, so their edits land in the
    // template that the canvas, preview and save all read.
    m_page->setPage(&m_report.page);
    m_parameters = new DesignerParameterPanel;
    m_parameters->setParameters(&m_report.parameters);
    m_data = new DesignerDataPanel;
    // connection() gives null when the window has no TDMrb.
    m_data->setConnection(connection());
    m_data->setTemplate(&m_report);
    m_bands = new DesignerBandPanel;
    m_bands->setTemplate(&m_report);

    auto *tabs = new QTabWidget;
    tabs->addTab(m_bands, QStringLiteral("Faixas"));
    tabs->addTab(m_page, QStringLiteral("Página"));
    tabs->addTab(m_parameters, QStringLiteral("Parâmetros"));
    tabs->addTab(m_data, QStringLiteral("Dados"));
    auto *left = new QDockWidget(QStringLiteral("Relatório"), this);
    left->setObjectName(QStringLiteral("reportDock"));
    left->setWidget(tabs);
    addDockWidget(Qt::LeftDockWidgetArea, left);

    m_properties = new DesignerPropertyPanel;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_properties);
    auto *right = new QDockWidget(QStringLiteral("Propriedades"), this);
    right->setObjectName(QStringLiteral("propertyDock"));
    right->setWidget(scroll);
    addDockWidget(Qt::RightDockWidgetArea, right);

    m_preview = new QLabel;
    m_preview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_preview->setWordWrap(true);
    auto *previewScroll = new QScrollArea;
    previewScroll->setWidgetResizable(true);
    previewScroll->setWidget(m_preview);
    auto *preview = new QDockWidget(QStringLiteral("Visualização"), this);
    preview->setObjectName(QStringLiteral("previewDock"));
    preview->setWidget(previewScroll);
    addDockWidget(Qt::RightDockWidgetArea, preview);
    // Properties and preview share one tabbed dock, and raise puts properties in front.
    // markModified only schedules a refresh while the preview is visible, so showing the dock
    // starts the timer to catch up with edits made while it was hidden.
    tabifyDockWidget(right, preview);
    right->raise();
    connect(preview, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_previewTimer->start();
    });
}

// The repository connection of m_dmrb, or null when there is none; the data panel, preview and
// preview window all use it.
Conexao *DesignerWindow::connection() const { return m_dmrb ? m_dmrb->repositoryConnection() : nullptr; }

QStringList DesignerWindow::viewNames() const
{
    QStringList names;
    for (const DataView &view : m_report.dataViews)
        names << view.name;
    return names;
}

// Restarting a running single-shot timer pushes its timeout back. A burst of edits less than 600
// ms apart therefore gives one refresh, 600 ms after the last edit.
void DesignerWindow::markModified()
{
    m_modified = true;
    if (m_preview->isVisible())
        m_previewTimer->start();
}

// After the property panel lets go, the canvas and band list are rebuilt. The canvas is then set
// to the band the reloaded panel has as current, and the selection is shown again from the rebuilt
// state.
void DesignerWindow::onStructureChanged()
{
    // The panel holds a pointer into the bands; let go of it before they move.
    m_properties->setElement(nullptr, {});
    m_canvas->rebuild();
    m_bands->load();
    m_canvas->setCurrentBand(m_bands->currentBand());
    onSelectionChanged();
    markModified();
}

void DesignerWindow::onSelectionChanged()
{
    // The selection is resolved against m_report and passed to the panel with the data view names.
    const DesignerElementRef ref = m_canvas->selectedElement();
    m_properties->setElement(ref.in(m_report), viewNames());
}

DesignerElementRef DesignerWindow::addElement(ReportElement::Kind kind)
{
    // If the canvas's current band no longer resolves, the element goes to the first band in
    // display order. With no bands at all, the user is warned and an empty ref is returned.
    DesignerBandRef bandRef = m_canvas->currentBand();
    if (!bandRef.in(m_report))
        bandRef = DesignerBandRef::displayOrder(m_report).value(0);
    ReportBand *band = bandRef.in(m_report);
    if (!band) {
        UserDialogs::current().message(QStringLiteral("Adicione antes uma faixa ao relatório."),
                                       TDMrb::CaptionDesigner, DialogIcon::Warning);
        return {};
    }
    ReportElement element;
    element.kind = kind;
    element.rectMm = defaultRect(kind);
    if (kind == ReportElement::Kind::Label)
        element.text = QStringLiteral("Texto");
    // A new field starts bound to the data view of the band it is placed in.
    if (kind == ReportElement::Kind::Field)
        element.dataView = band->dataView;
    band->elements.append(element);
    // The new element's index is the last one in the band. Selection happens after
    // onStructureChanged so that it targets the rebuilt canvas.
    const DesignerElementRef ref{bandRef, int(band->elements.size()) - 1};
    onStructureChanged();
    m_canvas->select(ref);
    return ref;
}

void DesignerWindow::removeSelectedElement()
{
    const DesignerElementRef ref = m_canvas->selectedElement();
    ReportBand *band = ref.band.in(m_report);
    if (!ref.in(m_report) || !band)
        return;
    // The property panel holds a pointer to the element, so it is cleared before removeAt destroys
    // that element.
    m_properties->setElement(nullptr, {});
    band->elements.removeAt(ref.element);
    onStructureChanged();
}

// Returns false when there is no save handler, when the user declines to keep a report that will
// not print, or when the handler throws AppError. m_modified is cleared only after a successful
// save.
bool DesignerWindow::save()
{
    if (!m_saveHandler)
        return false;
    try {
        // Building a PreparedReport is only a test: it throws ReportError when the template as it
        // stands cannot be printed.
        PreparedReport check(m_report);
    } catch (const ReportError &e) {
        // Work in progress may be kept, but not without the user knowing
        // that it will not print as it stands.
        if (!UserDialogs::current().question(
                QStringLiteral("O relatório não poderá ser impresso assim: %1\n\nGravar assim mesmo?").arg(e.message()),
                TDMrb::CaptionDesigner))
            return false;
    }
    try {
        m_saveHandler(m_report);
    } catch (const AppError &e) {
        UserDialogs::current().message(QStringLiteral("O relatório não foi gravado: %1").arg(e.message()),
                                       TDMrb::CaptionDesigner, DialogIcon::Error);
        return false;
    }
    m_modified = false;
    return true;
}

// Stopping the timer drops any refresh still pending. The whole report runs against the live
// connection with the current clock, and only page 0 is drawn. An AppError's message is shown as
// text in place of the image; a render with no pages shows an empty label.
void DesignerWindow::refreshPreview()
{
    m_previewTimer->stop();
    m_previewError.clear();
    m_previewImage = QImage();
    try {
        Report report;
        QString error;
        if (!report.setDefinition(m_report, &error))
            throw AppError(error);
        const RenderedDocument doc = report.render(connection(), Clock::current().now());
        if (!doc.pages.isEmpty())
            m_previewImage = PreviewWindow::pageImage(doc, 0, previewWidthPx);
    } catch (const AppError &e) {
        m_previewError = e.message();
    }
    if (m_previewImage.isNull()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(m_previewError);
    } else {
        m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
    }
}

// Renders the full report into a separate preview window, titled by m_documentName or, when that
// is empty, the template's name. Failures appear in a dialog instead of the window.
void DesignerWindow::openPreviewWindow()
{
    try {
        Report report;
        QString error;
        if (!report.setDefinition(m_report, &error))
            throw AppError(error);
        auto *window = new PreviewWindow(report.render(connection(), Clock::current().now()),
                                         m_documentName.isEmpty() ? m_report.name : m_documentName);
        window->showFitted();
    } catch (const AppError &e) {
        UserDialogs::current().message(e.message(), TDMrb::CaptionDesigner, DialogIcon::Error);
    }
}

void DesignerWindow::showEvent(QShowEvent *event)
{
    if (m_dmrb)
        m_dmrb->ppDesigner1Show();
    QMainWindow::showEvent(event);
}

// The checks short-circuit. Without changes or without a handler, the window closes at once. If
// the user answers no, it closes and the edits are lost. If the user answers yes and save() fails,
// the close is ignored and the window stays open.
void DesignerWindow::closeEvent(QCloseEvent *event)
{
    if (m_modified && m_saveHandler
        && UserDialogs::current().question(QStringLiteral("Gravar as alterações do relatório \"%1\"?")
                                               .arg(m_documentName.isEmpty() ? m_report.name : m_documentName),
                                           TDMrb::CaptionDesigner)
        && !save()) {
        event->ignore();
        return;
    }
    event->accept();
}
