/*
 * Main window of the report designer. It holds the template being edited (m_report) and a detached
 * copy of the last recorded state (m_committed). Every edit from the page, the panels and the
 * object tree ends in recordChange(), which compares the two and pushes a DesignerChange onto the
 * undo stack. Undo and redo come back through applyState(), which replaces the template and
 * reloads every panel that holds pointers into it. Sample texts and the checked names are cached
 * and dropped when the views, the parameters or the chosen document change. Two single-shot timers
 * hold back problem marking and the live preview until editing pauses.
 */
#include "DesignerWindow.h"

#include "DesignerArrange.h"
#include "DesignerBandPanel.h"
#include "DesignerClipboard.h"
#include "DesignerChange.h"
#include "DesignerCanvas.h"
#include "DesignerDataPanel.h"
#include "DesignerDocumentPicker.h"
#include "DesignerEdits.h"
#include "DesignerExpressionEditor.h"
#include "DesignerFieldList.h"
#include "DesignerFromDataDialog.h"
#include "DesignerMenus.h"
#include "DesignerObjectTree.h"
#include "DesignerPagePanel.h"
#include "DesignerParameterPanel.h"
#include "DesignerPlacement.h"
#include "DesignerPropertyPanel.h"
#include "DesignerSaveCheck.h"
#include "report/preview/PreviewWindow.h"
#include "report/RenderWorker.h"
#include "report/TemplateRender.h"
#include "report/devices/TDMrb.h"

#include "util/AppError.h"
#include "util/Clock.h"
#include "util/UserDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QLabel>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>

namespace {
// The live preview waits for a pause in the editing, so that typing does
// not run the views on every key.
constexpr int previewDelayMs = 600;
// Floor for the width the preview is drawn at, so a very narrow dock still gets a page of this
// width.
constexpr int minimumPreviewWidthPx = 120;
}

// m_committed starts as a detached copy, so the first edit to m_report shows up as a difference
// from it. The samples' row source calls m_data, which is only created later by buildDocks(), so
// the source must not run before then.
DesignerWindow::DesignerWindow(const ReportTemplate &report, TDMrb *dmrb, QWidget *parent)
    : QMainWindow(parent), m_report(report), m_dmrb(dmrb), m_committed(DesignerEdits::detachedCopy(report)),
      m_undo(new QUndoStack(this)), m_samples([this](int view) { return m_data->sampleRows(view); })
{
    // The window is deleted once it is closed, so nothing else has to own it.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_undo, &QUndoStack::cleanChanged, this, &DesignerWindow::updateTitle);
    updateTitle();
    resize(600, 400);
    move(100, 50);

    m_canvas = new DesignerCanvas(&m_report);
    setCentralWidget(m_canvas);
    m_problemsTimer = new QTimer(this);
    m_problemsTimer->setSingleShot(true);
    // Problems are marked 600 ms after the last start. Each restart of the single-shot timer
    // pushes the marking back.
    m_problemsTimer->setInterval(600);
    connect(m_problemsTimer, &QTimer::timeout, m_canvas, &DesignerCanvas::markProblems);
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(previewDelayMs);
    connect(m_previewTimer, &QTimer::timeout, this, &DesignerWindow::refreshPreview);

    // buildDocks() creates m_page, m_data, m_bands, m_objects and m_properties, and the
    // connections below need all of them.
    DesignerMenus::build(*this);
    buildDocks();

    connect(m_canvas, &DesignerCanvas::selectionMoved, this, &DesignerWindow::onSelectionChanged);
    // The tree follows every step on the stack (edits, undo, redo) and the
    // page's selection; choosing in the tree chooses on the page.
    const auto refillTree = [this] {
        // The page's hidden elements are passed along so that the tree shows each element's
        // visibility.
        m_objects->rebuild(&m_report, m_canvas->hiddenElements());
        m_objects->showSelection(m_canvas->selectedElements());
    };
    // indexChanged fires on push, undo and redo, so the tree is rebuilt after every step.
    connect(m_undo, &QUndoStack::indexChanged, this, refillTree);
    refillTree();
    connect(m_objects, &DesignerObjectTree::elementsChosen, this,
            [this](const QList<DesignerElementRef> &refs) { m_canvas->selectElements(refs); });
    // Hiding from the tree only affects the page. It is not an edit and is never recorded.
    connect(m_objects, &DesignerObjectTree::visibilityChanged, m_canvas, [this](const DesignerElementRef &ref, bool visible) {
        m_canvas->setElementHidden(ref, !visible);
    });
    connect(m_objects, &DesignerObjectTree::elementRenamed, this, [this](const DesignerElementRef &ref, const QString &name) {
        // in() gives null when the reference no longer names an element, and then nothing is
        // renamed or recorded.
        if (ReportElement *element = ref.in(m_report)) {
            element->name = name;
            recordChange(QStringLiteral("renomear elemento"));
        }
    });
    connect(m_objects, &DesignerObjectTree::bandRenamed, this, [this](const DesignerBandRef &ref, const QString &name) {
        if (ReportBand *band = ref.in(m_report)) {
            band->name = name;
            recordChange(QStringLiteral("renomear faixa"));
        }
    });
    connect(m_canvas, &DesignerCanvas::elementsEdited, this, [this] {
        const QList<DesignerElementRef> moved = m_canvas->selectedElements();
        // The bands grow to fit the moved elements before the change is recorded, so the growth
        // belongs to the same undo step.
        growBands(moved);
        afterElementsChanged(moved, QStringLiteral("mover elementos"));
    });
    connect(m_canvas, &DesignerCanvas::nudgeRequested, this, &DesignerWindow::nudgeSelected);
    connect(m_canvas, &DesignerCanvas::fieldDropped, this, &DesignerWindow::insertField);
    connect(m_canvas, &DesignerCanvas::currentBandChanged, this,
            [this] { m_bands->setCurrentBand(m_canvas->currentBand()); });
    connect(m_bands, &DesignerBandPanel::currentBandChanged, this,
            [this] { m_canvas->setCurrentBand(m_bands->currentBand()); });
    connect(m_properties, &DesignerPropertyPanel::changed, this, [this] {
        // Every element the panel shows took the edit.
        const QList<DesignerElementRef> refs = m_canvas->selectedElements();
        // The merge key names the selected elements by refKey and the focused field. Typing in one
        // field for the same selection folds into one step, and a different selection starts a new
        // one.
        QStringList keys;
        for (const DesignerElementRef &ref : refs) {
            m_canvas->refreshElement(ref);
            keys << DesignerEdits::refKey(ref);
        }
        recordChange(refs.size() > 1 ? QStringLiteral("alterar elementos") : QStringLiteral("alterar elemento"),
                     typingKey(QStringLiteral("element ") + keys.join(u' ')));
    });
    connect(m_page, &DesignerPagePanel::changed, this, [this] {
        // onStructureChanged() releases the property panel's pointer and rebuilds the page before
        // the state is copied.
        onStructureChanged();
        recordChange(QStringLiteral("alterar página"), typingKey(QStringLiteral("page")));
    });
    connect(m_parameters, &DesignerParameterPanel::changed, this,
            [this] { recordChange(QStringLiteral("alterar parâmetros"), typingKey(QStringLiteral("parameters"))); });
    connect(m_data, &DesignerDataPanel::changed, this,
            [this] { recordChange(QStringLiteral("alterar visão de dados"), typingKey(QStringLiteral("data"))); });
    connect(m_data, &DesignerDataPanel::structureChanged, this, [this] {
        // Structure changes are recorded without a merge key, so each one is its own undo step.
        onStructureChanged();
        recordChange(QStringLiteral("alterar visões de dados"));
    });
    connect(m_bands, &DesignerBandPanel::changed, this, [this] {
        m_canvas->rebuild();
        recordChange(QStringLiteral("alterar faixa"), typingKey(QStringLiteral("band")));
    });
    connect(m_bands, &DesignerBandPanel::structureChanged, this, [this] {
        onStructureChanged();
        recordChange(QStringLiteral("alterar faixas"));
    });

    // value(0) gives a default-constructed reference when the report has no bands.
    const DesignerBandRef first = DesignerBandRef::displayOrder(m_report).value(0);
    m_canvas->setCurrentBand(first);
    m_bands->setCurrentBand(first);
    // From here on the page also marks fields that name nothing.
    m_canvas->setNames([this] { return &checkedNames(); });
    m_properties->setNames([this] { return &checkedNames(); });
    // Marked at once here; later marks wait for m_problemsTimer.
    m_canvas->markProblems();
}

DesignerWindow::~DesignerWindow()
{
    // The stack, a child, says it is clean again as it goes; by then this
    // window is no longer one to update.
    m_undo->disconnect(this);
}


// Each panel is handed pointers into m_report. That is why applyState() and onStructureChanged()
// must give them fresh ones after m_report is replaced or its bands move.
void DesignerWindow::buildDocks()
{
    m_page = new DesignerPagePanel;
    m_page->setPage(&m_report.page);
    m_parameters = new DesignerParameterPanel;
    m_parameters->setParameters(&m_report.parameters);
    m_data = new DesignerDataPanel;
    // connection() is null when the window has no TDMrb.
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

    m_fields = new DesignerFieldList;
    auto *fields = new QDockWidget(QStringLiteral("Campos"), this);
    fields->setObjectName(QStringLiteral("fieldDock"));
    fields->setWidget(m_fields);
    addDockWidget(Qt::LeftDockWidgetArea, fields);
    // The field list is only filled when its dock comes into view, because filling it asks m_data
    // for the views' sample rows.
    connect(fields, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            refreshFieldList();
    });

    m_objects = new DesignerObjectTree;
    auto *objects = new QDockWidget(QStringLiteral("Objetos"), this);
    objects->setObjectName(QStringLiteral("objectDock"));
    objects->setWidget(m_objects);
    addDockWidget(Qt::LeftDockWidgetArea, objects);
    tabifyDockWidget(fields, objects);
    fields->raise();

    m_properties = new DesignerPropertyPanel;
    // The property panel asks for sources when it needs them. expressionSources() runs every
    // view's sample rows.
    m_properties->setExpressionSources([this] { return expressionSources(); });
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
    m_previewScroll = new QScrollArea;
    m_previewScroll->setWidgetResizable(true);
    m_previewScroll->setWidget(m_preview);
    // The page is drawn at the dock's width, again when the dock is resized.
    m_previewScroll->installEventFilter(this);
    auto *preview = new QDockWidget(QStringLiteral("Visualização"), this);
    preview->setObjectName(QStringLiteral("previewDock"));
    preview->setWidget(m_previewScroll);
    addDockWidget(Qt::RightDockWidgetArea, preview);
    tabifyDockWidget(right, preview);
    right->raise();
    // Showing the preview tab starts the timer rather than drawing at once.
    connect(preview, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_previewTimer->start();
    });
}

QTreeWidget *DesignerWindow::fieldList() const { return m_fields; }

Conexao *DesignerWindow::connection() const { return m_dmrb ? m_dmrb->repositoryConnection() : nullptr; }

QStringList DesignerWindow::viewNames() const
{
    QStringList names;
    for (const DataView &view : m_report.dataViews)
        names << view.name;
    return names;
}

void DesignerWindow::schedulePreview()
{
    // A hidden preview is not redrawn. It is drawn when its dock becomes visible again.
    if (m_preview->isVisible())
        m_previewTimer->start();
}

// Modified means the undo stack is away from the index marked clean at the last save. Undoing back
// to that index makes the window unmodified again.
bool DesignerWindow::isModified() const { return !m_undo->isClean(); }

void DesignerWindow::setDocumentName(const QString &name)
{
    m_documentName = name;
    updateTitle();
}

void DesignerWindow::updateTitle()
{
    // m_documentName, when set, takes the place of the report's own name.
    const QString name = m_documentName.isEmpty() ? m_report.name : m_documentName;
    // "[*]" is where Qt shows the unsaved mark while the window is modified.
    setWindowTitle(name.isEmpty() ? TDMrb::CaptionDesigner + QStringLiteral("[*]")
                                  : QStringLiteral("%1 — %2[*]").arg(TDMrb::CaptionDesigner, name));
    setWindowModified(isModified());
}

QString DesignerWindow::typingKey(const QString &what) const
{
    // Edits of one field in a row (each key typed, each step of a spin
    // box) are undone together; without a focused field they stay apart.
    const QWidget *field = QApplication::focusWidget();
    // The focused widget's address makes the key differ per field: two fields on the same panel
    // give two keys.
    return field ? QStringLiteral("%1 %2").arg(what).arg(quintptr(field)) : QString();
}

// m_report has already been changed in place by the time this runs, and m_committed is the state
// before the edit. When the two are equal nothing is pushed, so a panel signal that changed
// nothing adds no undo step.
void DesignerWindow::recordChange(const QString &text, const QString &mergeKey)
{
    if (m_report == m_committed)
        return;
    // Only changes to the views or the parameters drop the cached samples and names; moving or
    // styling elements keeps them.
    if (m_report.dataViews != m_committed.dataViews || m_report.parameters != m_committed.parameters) {
        m_samples.clear();
        forgetNames();
    }
    ReportTemplate now = DesignerEdits::detachedCopy(m_report);
    // The change is built before m_committed is replaced, so it takes the old state as its
    // before-state and the new copy as its after-state. On undo and redo it calls applyState().
    auto *change = new DesignerChange(text, m_committed, now, mergeKey,
                                      [this](const ReportTemplate &state) { applyState(state); });
    // The copy becomes the new m_committed, so the next change is compared with it.
    m_committed = std::move(now);
    m_undo->push(change);
    updateTitle(); // the report's name may have changed
    schedulePreview();
}

// Replaces the template with a state from the stack. The property panel is emptied first because
// its pointers would dangle once m_report is assigned. The selected reference is kept and selected
// again only if it still names an element. m_committed is set to the same state, so the next
// recordChange() compares against it.
void DesignerWindow::applyState(const ReportTemplate &state)
{
    const DesignerElementRef selected = m_canvas->selectedElement();
    m_properties->setElement(nullptr, {});
    m_report = state;
    m_committed = DesignerEdits::detachedCopy(state);
    m_canvas->clearHidden();
    m_samples.clear();
    // The names are dropped without starting m_problemsTimer, unlike forgetNames().
    m_names.reset();
    m_page->setPage(&m_report.page);
    m_parameters->setParameters(&m_report.parameters);
    m_data->setTemplate(&m_report);
    // The band panel is reloaded before the page takes its current band.
    m_bands->load();
    m_canvas->rebuild();
    m_canvas->setCurrentBand(m_bands->currentBand());
    if (selected.in(m_report))
        m_canvas->select(selected);
    onSelectionChanged();
    updateTitle();
    schedulePreview();
}

void DesignerWindow::onStructureChanged()
{
    // The panel holds a pointer into the bands; let go of it before they
    // move. Elements hidden by reference would now be others: all show.
    m_properties->setElement(nullptr, {});
    m_canvas->clearHidden();
    m_canvas->rebuild();
    m_bands->load();
    // The band panel is reloaded first, so the page takes a band that exists in the rebuilt
    // structure.
    m_canvas->setCurrentBand(m_bands->currentBand());
    onSelectionChanged();
}

// Fills the property panel from the page's selection, skipping references that no longer name an
// element, and passes the data views' names along.
void DesignerWindow::onSelectionChanged()
{
    m_objects->showSelection(m_canvas->selectedElements());
    QList<ReportElement *> elements;
    for (const DesignerElementRef &ref : m_canvas->selectedElements())
        if (ReportElement *element = ref.in(m_report))
            elements.append(element);
    m_properties->setElements(elements, viewNames());
}

// Adds an element of a kind to the page's current band at the grid step. A reference that names
// nothing means there was no band to add to, so the user is told and an empty reference is
// returned. Otherwise the new element is selected and the insertion recorded.
DesignerElementRef DesignerWindow::addElement(ReportElement::Kind kind)
{
    const DesignerElementRef ref =
        DesignerEdits::addElement(m_report, m_canvas->currentBand(), kind, m_canvas->gridStepMm());
    if (!ref.in(m_report)) {
        UserDialogs::current().message(QStringLiteral("Adicione antes uma faixa ao relatório."),
                                       TDMrb::CaptionDesigner, DialogIcon::Warning);
        return {};
    }
    onStructureChanged();
    m_canvas->select(ref);
    recordChange(QStringLiteral("inserir elemento"));
    return ref;
}

void DesignerWindow::removeSelectedElement()
{
    const QList<DesignerElementRef> refs = m_canvas->selectedElements();
    // Nothing happens when none of the selected references still names an element.
    if (std::none_of(refs.cbegin(), refs.cend(), [this](const DesignerElementRef &ref) { return ref.in(m_report); }))
        return;
    // The panel holds pointers into the elements: let go of them first.
    m_properties->setElement(nullptr, {});
    // The count chooses between the singular and plural undo text.
    const qsizetype removed = DesignerEdits::remove(m_report, refs);
    m_canvas->selectElements({});
    onStructureChanged();
    recordChange(removed == 1 ? QStringLiteral("apagar elemento") : QStringLiteral("apagar elementos"));
}


void DesignerWindow::setShowSamples(bool on)
{
    m_showSamples = on;
    // The menu action, if there is one, is brought into line with on and is only set when it
    // differs.
    if (m_samplesAction && m_samplesAction->isChecked() != on)
        m_samplesAction->setChecked(on);
    // onDocumentChosen() calls this again with true after clearing the samples, so the page gets
    // its text function anew.
    if (on)
        m_canvas->setShownText([this](const ReportElement &element) { return sampleText(element); });
    else
        m_canvas->setShownText({});
}

QString DesignerWindow::sampleText(const ReportElement &element)
{
    // Parameter overrides set by the chosen document are read before the report's own values.
    return m_samples.text(m_report, m_parameterOverrides, element);
}

// Common tail of the move, arrange, paste and insert actions. It frees the property panel's
// pointers, rebuilds the page, selects the given references, refills the panel and records one
// undo step.
void DesignerWindow::afterElementsChanged(const QList<DesignerElementRef> &select, const QString &text,
                                          const QString &mergeKey)
{
    m_properties->setElement(nullptr, {});
    m_canvas->rebuild();
    m_canvas->selectElements(select);
    onSelectionChanged();
    recordChange(text, mergeKey);
}

void DesignerWindow::growBands(const QList<DesignerElementRef> &refs)
{
    DesignerArrange::growBands(m_report, refs);
}

void DesignerWindow::alignSelected(Alignment alignment)
{
    const QList<DesignerElementRef> refs = m_canvas->selectedElements();
    // The step is recorded only when align returns true.
    if (DesignerArrange::align(m_report, refs, alignment))
        afterElementsChanged(refs, QStringLiteral("alinhar elementos"));
}

void DesignerWindow::sameSizeSelected(Qt::Orientation orientation)
{
    const QList<DesignerElementRef> refs = m_canvas->selectedElements();
    if (DesignerArrange::sameSize(m_report, refs, orientation))
        afterElementsChanged(refs, orientation == Qt::Horizontal ? QStringLiteral("igualar larguras")
                                                                 : QStringLiteral("igualar alturas"));
}

void DesignerWindow::distributeSelected(Qt::Orientation orientation)
{
    const QList<DesignerElementRef> refs = m_canvas->selectedElements();
    if (DesignerArrange::distribute(m_report, refs, orientation))
        afterElementsChanged(refs, orientation == Qt::Horizontal ? QStringLiteral("distribuir na horizontal")
                                                                 : QStringLiteral("distribuir na vertical"));
}

void DesignerWindow::nudgeSelected(const QPointF &deltaMm)
{
    const QList<DesignerElementRef> refs = m_canvas->selectedElements();
    if (!DesignerArrange::nudge(m_report, refs, deltaMm))
        return;
    QStringList keys;
    for (const DesignerElementRef &ref : refs)
        keys << DesignerEdits::refKey(ref);
    // Key presses in a row on the same elements are one step to undo.
    afterElementsChanged(refs, QStringLiteral("mover elementos"), QStringLiteral("nudge ") + keys.join(u' '));
}

void DesignerWindow::growFontSelected(double points)
{
    const QList<DesignerElementRef> refs = m_canvas->selectedElements();
    // Unlike the other arrange actions, growFont's result is not checked. recordChange() still
    // skips the step when the template is unchanged.
    DesignerArrange::growFont(m_report, refs, points);
    afterElementsChanged(refs, points > 0 ? QStringLiteral("aumentar fonte") : QStringLiteral("diminuir fonte"));
}

void DesignerWindow::copySelected()
{
    const QByteArray bytes = DesignerClipboard::copy(m_report, m_canvas->selectedElements());
    // Nothing is put on the clipboard when copy returns no bytes.
    if (bytes.isEmpty())
        return;
    auto *copied = new QMimeData;
    copied->setData(DesignerClipboard::mimeType(), bytes);
    // The clipboard takes ownership of the QMimeData.
    QGuiApplication::clipboard()->setMimeData(copied);
}

void DesignerWindow::cutSelected()
{
    // Cut is copy then remove. removeSelectedElement() records the undo step.
    copySelected();
    removeSelectedElement();
}

QList<DesignerElementRef> DesignerWindow::paste()
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    // Only data of the designer's own MIME type is pasted. Anything else on the clipboard returns
    // an empty list.
    if (!clipboard || !clipboard->hasFormat(DesignerClipboard::mimeType()))
        return {};
    // The elements go into the current band, shifted by copyOffset of the grid step, and the added
    // ones become the selection.
    const QList<DesignerElementRef> added =
        DesignerClipboard::insert(m_report, m_canvas->currentBand(),
                                  DesignerClipboard::read(clipboard->data(DesignerClipboard::mimeType())),
                                  DesignerPlacement::copyOffset(m_canvas->gridStepMm()));
    if (!added.isEmpty())
        afterElementsChanged(added, QStringLiteral("colar elementos"));
    return added;
}

QList<DesignerElementRef> DesignerWindow::duplicateSelected()
{
    const QList<DesignerElementRef> refs = m_canvas->selectedElements();
    if (refs.isEmpty())
        return {};
    // The copies go into the band of the first element chosen.
    m_canvas->setCurrentBand(refs.first().band);
    const QList<DesignerElementRef> added =
        DesignerClipboard::insert(m_report, m_canvas->currentBand(), DesignerEdits::copies(m_report, refs),
                                  DesignerPlacement::copyOffset(m_canvas->gridStepMm()));
    if (!added.isEmpty())
        afterElementsChanged(added, QStringLiteral("duplicar elementos"));
    return added;
}

// Handles a field dropped on the page. The element is added at posMm in the band, that band
// becomes current and it grows to fit. An empty reference comes back when addField names nothing.
DesignerElementRef DesignerWindow::insertField(const DesignerBandRef &bandRef, const QPointF &posMm,
                                               const QString &view, const QString &column)
{
    const DesignerElementRef ref = DesignerEdits::addField(m_report, bandRef, posMm, view, column);
    if (!ref.in(m_report))
        return {};
    m_canvas->setCurrentBand(bandRef);
    growBands({ref});
    afterElementsChanged({ref}, QStringLiteral("inserir campo"));
    return ref;
}

// Offers the columns of each view that has no master, asks which to use, and opens a new designer
// on a copy of this report built from them. Returns false whenever nothing was created.
bool DesignerWindow::newReportFromData()
{
    QList<QPair<QString, QList<DesignerFromData::Column>>> offered;
    QStringList unavailable;
    for (int i = 0; i < m_report.dataViews.size(); ++i) {
        const DataView &view = m_report.dataViews.at(i);
        if (!view.master.isEmpty())
            continue; // its rows belong to another view's rows
        try {
            // Each view runs here. One that fails is listed with its reason, and the rest are
            // still offered.
            offered.append({view.name, DesignerFromData::columnsOf(m_data->sampleRows(i))});
        } catch (const AppError &e) {
            unavailable << QStringLiteral("%1: %2").arg(view.name, e.message());
        }
    }
    if (offered.isEmpty()) {
        // One of two messages: the report has no data views at all, or none of them could be read.
        UserDialogs::current().message(
            unavailable.isEmpty()
                ? QStringLiteral("O relatório não tem uma visão de dados. Crie uma na aba \"Dados\" primeiro.")
                : QStringLiteral("Nenhuma visão de dados pôde ser lida:\n%1").arg(unavailable.join(u'\n')),
            TDMrb::CaptionDesigner, DialogIcon::Warning);
        return false;
    }
    QString view;
    QList<DesignerFromData::Column> columns;
    // m_chooseFromData, when set, is used in place of the dialog.
    const bool chosen = m_chooseFromData ? m_chooseFromData(offered, &view, &columns)
                                         : DesignerFromDataDialog::ask(this, offered, &view, &columns);
    // A choice with no column ticked ends here as if it had been cancelled.
    if (!chosen || std::none_of(columns.cbegin(), columns.cend(), [](const auto &c) { return c.chosen; }))
        return false;
    const QString openName = m_documentName.isEmpty() ? m_report.name : m_documentName;
    // For example, an open report "Vendas" and the view "itens" give "Vendas (dados de itens)".
    const QString name = QStringLiteral("%1 (dados de %2)").arg(openName, view);
    const auto kept = std::count_if(columns.cbegin(), columns.cend(), [](const auto &c) { return c.chosen; });
    if (!UserDialogs::current().riskyQuestion(
            QStringLiteral("Criar o relatório novo \"%1\" com %2 coluna(s) da visão de dados \"%3\"?\n\nO relatório "
                           "aberto, \"%4\", não é alterado.")
                .arg(name)
                .arg(kept)
                .arg(view, openName),
            TDMrb::CaptionDesigner))
        return false;
    // Built on a copy: the page, data views and parameters carry over, the
    // open report and its undo history stay as they are.
    ReportTemplate fresh = DesignerEdits::detachedCopy(m_report);
    fresh.name = name;
    DesignerFromData::build(&fresh, view, columns);
    // m_newReportHandler, when set, takes the new template instead of a new window being opened.
    if (m_newReportHandler) {
        m_newReportHandler(fresh, name);
        return true;
    }
    auto *window = new DesignerWindow(fresh, m_dmrb);
    window->setDocumentName(name);
    window->showMaximized();
    return true;
}

// Runs each view's sample rows for its column names. A view that fails keeps its error in
// unavailable and has no columns. Parameters contribute only their names.
DesignerExpressionSources DesignerWindow::expressionSources()
{
    DesignerExpressionSources sources;
    for (int i = 0; i < m_report.dataViews.size(); ++i) {
        DesignerExpressionSources::View view{m_report.dataViews.at(i).name, {}, {}};
        try {
            view.columns = m_data->sampleRows(i).columns();
        } catch (const AppError &e) {
            view.unavailable = e.message();
        }
        sources.views.append(view);
    }
    for (const ReportParameter &parameter : m_report.parameters)
        sources.parameters.append(parameter.name);
    return sources;
}

// Built once from expressionSources() and cached in m_names until forgetNames() or applyState()
// resets it. A view counts as available when it had no error. The returned reference points into
// m_names and is only valid until that reset.
const TemplateCheck::Names &DesignerWindow::checkedNames()
{
    if (!m_names) {
        TemplateCheck::Names names;
        const DesignerExpressionSources sources = expressionSources();
        for (const DesignerExpressionSources::View &view : sources.views)
            names.views.append({view.name, view.columns, view.unavailable.isEmpty()});
        names.parameters = sources.parameters;
        m_names = std::move(names);
    }
    return *m_names;
}

void DesignerWindow::forgetNames()
{
    // The views run again only once typing in them has paused.
    m_names.reset();
    // Starting the single-shot timer again after each reset delays the marking until the resets
    // stop.
    m_problemsTimer->start();
}

void DesignerWindow::refreshFieldList()
{
    m_fields->fill(m_report, [this](int view) { return m_data->sampleRows(view); });
}

// Without a save handler nothing is saved and false is returned. Otherwise the template is proven,
// and any failures are put to the user. An AppError from the handler is shown and the stack stays
// modified. After a save the stack is marked clean and the status line gives the time, the
// placement warnings and the note.
bool DesignerWindow::save()
{
    if (!m_saveHandler)
        return false;
    QString note;
    const QStringList failures =
        DesignerSaveCheck::problems(m_report, connection(), m_itemId, [this]() -> const TemplateCheck::Names & {
            return checkedNames();
        }, &note);
    if (!failures.isEmpty()) {
        // Work in progress may be kept, but not without the user knowing
        // that it will not print as it stands.
        enum { Yes, No };
        const int choice = UserDialogs::current().choose(DesignerSaveCheck::question(failures), TDMrb::CaptionDesigner,
                                                         {QStringLiteral("Sim"), QStringLiteral("Não")}, No, No);
        if (choice != Yes)
            return false;
    }
    try {
        m_saveHandler(m_report);
    } catch (const AppError &e) {
        UserDialogs::current().message(QStringLiteral("O relatório não foi gravado: %1").arg(e.message()),
                                       TDMrb::CaptionDesigner, DialogIcon::Error);
        return false;
    }
    // setClean() also updates the title, through the cleanChanged connection.
    m_undo->setClean();
    // Saved all the same: the list says what the print will cut or cover.
    m_saveWarning = DesignerPlacement::summary(DesignerPlacement::problems(m_report, &checkedNames()), m_report.page.isRoll());
    statusBar()->showMessage(DesignerSaveCheck::savedLine(Clock::current().now(), m_saveWarning, note));
    return true;
}

void DesignerWindow::refreshPreview()
{
    // Asked again while a render is under way (the dock resized meanwhile):
    // drawn once more after it.
    if (m_rendering) {
        m_previewTimer->start();
        return;
    }
    // The render itself runs on this thread; only the drawing of the first page goes through
    // RenderWorker.
    m_previewTimer->stop();
    m_previewError.clear();
    m_previewImage = QImage();
    try {
        const RenderedDocument doc = renderForPreview();
        // The width is stored before drawing, so eventFilter() compares later resizes with the
        // width actually drawn at.
        m_previewWidth = previewWidth();
        // The first page of a long roll is tall: drawn off the window's thread too.
        if (!doc.pages.isEmpty()) {
            const QScopedValueRollback<bool> rendering(m_rendering, true);
            const int width = m_previewWidth;
            QImage image;
            // The lambda captures by reference, and image is read as soon as run() returns.
            RenderWorker::run([&] { image = PreviewWindow::pageImage(doc, 0, width); });
            m_previewImage = std::move(image);
        }
    } catch (const AppError &e) {
        m_previewError = e.message();
    }
    // A null image without an error (a document with no pages) leaves the label with empty text.
    if (m_previewImage.isNull()) {
        m_preview->setPixmap(QPixmap());
        m_preview->setText(m_previewError);
    } else {
        m_preview->setPixmap(QPixmap::fromImage(m_previewImage));
    }
}

void DesignerWindow::openPreviewWindow()
{
    try {
        // Renders afresh for a separate window, titled with the same name as this one.
        auto *window = new PreviewWindow(renderForPreview(), m_documentName.isEmpty() ? m_report.name : m_documentName);
        window->showFitted();
    } catch (const AppError &e) {
        UserDialogs::current().message(e.message(), TDMrb::CaptionDesigner, DialogIcon::Error);
    }
}

RenderedDocument DesignerWindow::renderForPreview()
{
    // The overrides are passed as name/value pairs, and unknown parameters are handled as
    // TemplateRender::Unknown::Skipped.
    QList<QPair<QString, QVariant>> values;
    for (auto it = m_parameterOverrides.cbegin(); it != m_parameterOverrides.cend(); ++it)
        values.append({it.key(), it.value()});
    // m_rendering is restored when render returns or throws.
    const QScopedValueRollback<bool> rendering(m_rendering, true);
    return TemplateRender::render(m_report, values, TemplateRender::Unknown::Skipped, connection(),
                                  Clock::current().now());
}

void DesignerWindow::setItemId(qint64 itemId)
{
    // The item decides which document kinds save() proves against, and it is handed to the
    // document picker together with the connection.
    m_itemId = itemId;
    m_documentPicker->load(connection(), itemId);
}

// A chosen document's ordem_registro becomes the only parameter override; with no document the
// overrides are empty. The data panel, the sample cache and the names are reset so the views run
// again with it, and sample mode is switched on again if it was on.
void DesignerWindow::onDocumentChosen()
{
    const QString ordem = m_documentPicker->ordemRegistro();
    m_parameterOverrides.clear();
    if (!ordem.isEmpty())
        m_parameterOverrides.insert(QStringLiteral("ordem_registro"), ordem);
    m_data->setParameterOverrides(m_parameterOverrides);
    m_samples.clear();
    forgetNames();
    if (m_showSamples)
        setShowSamples(true);
    // A visible preview is redrawn at once rather than after the delay.
    if (m_preview->isVisible())
        refreshPreview();
}

// For example, a 400 px scroll area with a 1 px frame and a 17 px scroll bar hint gives 400 − 2 −
// 17 = 381. Any result below 120 gives 120.
int DesignerWindow::previewWidth() const
{
    // Room is left for the vertical scroll bar whether it shows or not, so
    // that its coming and going does not change the width drawn at.
    return qMax(minimumPreviewWidthPx, m_previewScroll->width() - 2 * m_previewScroll->frameWidth()
                                           - m_previewScroll->verticalScrollBar()->sizeHint().width());
}

bool DesignerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Differences of 4 px or less from the width last drawn at are ignored; larger ones restart
    // the preview timer.
    if (watched == m_previewScroll && event->type() == QEvent::Resize && m_preview->isVisible()
        && qAbs(previewWidth() - m_previewWidth) > 4)
        m_previewTimer->start();
    return QMainWindow::eventFilter(watched, event);
}

void DesignerWindow::showEvent(QShowEvent *event)
{
    // The TDMrb, when there is one, is told each time the window is shown.
    if (m_dmrb)
        m_dmrb->ppDesigner1Show();
    QMainWindow::showEvent(event);
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
    // The user is only asked when there are unsaved changes and a save handler. Cancel, or a save
    // that fails or is declined, keeps the window open.
    if (isModified() && m_saveHandler) {
        enum { Save, Discard, Cancel };
        const int choice = UserDialogs::current().choose(
            QStringLiteral("O relatório \"%1\" tem alterações que não foram gravadas.")
                .arg(m_documentName.isEmpty() ? m_report.name : m_documentName),
            TDMrb::CaptionDesigner, {QStringLiteral("Gravar"), QStringLiteral("Descartar"), QStringLiteral("Cancelar")},
            Save, Cancel);
        if (choice == Cancel || (choice == Save && !save())) {
            event->ignore();
            return;
        }
    }
    // Accepting closes the window, and WA_DeleteOnClose then deletes it.
    event->accept();
}
