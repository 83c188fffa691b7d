#include "DesignerWindow.h"

#include "DesignerArrange.h"
#include "DesignerBandPanel.h"
#include "DesignerClipboard.h"
#include "DesignerChange.h"
#include "DesignerCanvas.h"
#include "DesignerDataPanel.h"
#include "DesignerDocumentPicker.h"
#include "DesignerFormats.h"
#include "DesignerExpressionEditor.h"
#include "DesignerObjectTree.h"
#include "DesignerPagePanel.h"
#include "DesignerParameterPanel.h"
#include "DesignerPlacement.h"
#include "DesignerPropertyPanel.h"
#include "report/PreparedReport.h"
#include "report/preview/PreviewWindow.h"
#include "report/RenderWorker.h"
#include "report/Report.h"
#include "report/ReportError.h"
#include "report/devices/TDMrb.h"

#include "util/AppError.h"
#include "util/Clock.h"
#include "util/UserDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QPushButton>
#include <QListWidget>
#include <QFormLayout>
#include <QDialogButtonBox>
#include <QDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QToolBar>
#include <QUndoStack>

#include <algorithm>

namespace {
// The field list's items carry their view and column for the drag.
class FieldTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QMimeData *mimeData(const QList<QTreeWidgetItem *> &items) const override
    {
        const QTreeWidgetItem *item = items.value(0);
        if (!item || !item->parent())
            return nullptr;
        auto *field = new QMimeData;
        field->setData(DesignerCanvas::fieldMimeType,
                       QStringLiteral("%1\n%2").arg(item->parent()->text(0), item->text(0)).toUtf8());
        field->setText(QStringLiteral("%1.%2").arg(item->parent()->text(0), item->text(0)));
        return field;
    }
    QStringList mimeTypes() const override { return {DesignerCanvas::fieldMimeType}; }
};

// The live preview waits for a pause in the editing, so that typing does
// not run the views on every key.
constexpr int previewDelayMs = 600;
constexpr int minimumPreviewWidthPx = 120;

// Makes every list of a template own its storage, so that no pointer into
// another copy's bands or elements can reach it.
void detachBands(QList<ReportBand> &bands)
{
    bands.detach();
    for (ReportBand &band : bands) {
        band.elements.detach();
        detachBands(band.children);
    }
}

ReportTemplate detachedCopy(const ReportTemplate &report)
{
    ReportTemplate copy = report;
    detachBands(copy.bands);
    copy.parameters.detach();
    copy.dataViews.detach();
    return copy;
}

QString refKey(const DesignerElementRef &ref)
{
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(ref.band.band)
        .arg(ref.band.child)
        .arg(ref.band.group)
        .arg(ref.band.footer)
        .arg(ref.element);
}

QRectF defaultRect(ReportElement::Kind kind)
{
    switch (kind) {
    case ReportElement::Kind::Line:
        return {2, 1, 40, 0};
    case ReportElement::Kind::Rectangle:
        return {2, 1, 30, 10};
    case ReportElement::Kind::Image:
        return {2, 1, 20, 20};
    case ReportElement::Kind::Barcode:
        return {2, 1, 40, 12};
    default:
        return {2, 1, 40, 5};
    }
}
}

DesignerWindow::DesignerWindow(const ReportTemplate &report, TDMrb *dmrb, QWidget *parent)
    : QMainWindow(parent), m_report(report), m_dmrb(dmrb), m_committed(detachedCopy(report)),
      m_undo(new QUndoStack(this)), m_samples([this](int view) { return m_data->sampleRows(view); })
{
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_undo, &QUndoStack::cleanChanged, this, &DesignerWindow::updateTitle);
    updateTitle();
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
    // The tree follows every step on the stack (edits, undo, redo) and the
    // page's selection; choosing in the tree chooses on the page.
    const auto refillTree = [this] {
        m_objects->rebuild(&m_report, m_canvas->hiddenElements());
        m_objects->showSelection(m_canvas->selectedElements());
    };
    connect(m_undo, &QUndoStack::indexChanged, this, refillTree);
    refillTree();
    connect(m_objects, &DesignerObjectTree::elementsChosen, this,
            [this](const QList<DesignerElementRef> &refs) { m_canvas->selectElements(refs); });
    connect(m_objects, &DesignerObjectTree::visibilityChanged, m_canvas, [this](const DesignerElementRef &ref, bool visible) {
        m_canvas->setElementHidden(ref, !visible);
    });
    connect(m_objects, &DesignerObjectTree::elementRenamed, this, [this](const DesignerElementRef &ref, const QString &name) {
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
        QStringList keys;
        for (const DesignerElementRef &ref : refs) {
            m_canvas->refreshElement(ref);
            keys << refKey(ref);
        }
        recordChange(refs.size() > 1 ? QStringLiteral("alterar elementos") : QStringLiteral("alterar elemento"),
                     typingKey(QStringLiteral("element ") + keys.join(u' ')));
    });
    connect(m_page, &DesignerPagePanel::changed, this, [this] {
        onStructureChanged();
        recordChange(QStringLiteral("alterar página"), typingKey(QStringLiteral("page")));
    });
    connect(m_parameters, &DesignerParameterPanel::changed, this,
            [this] { recordChange(QStringLiteral("alterar parâmetros"), typingKey(QStringLiteral("parameters"))); });
    connect(m_data, &DesignerDataPanel::changed, this,
            [this] { recordChange(QStringLiteral("alterar visão de dados"), typingKey(QStringLiteral("data"))); });
    connect(m_data, &DesignerDataPanel::structureChanged, this, [this] {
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

    const DesignerBandRef first = DesignerBandRef::displayOrder(m_report).value(0);
    m_canvas->setCurrentBand(first);
    m_bands->setCurrentBand(first);
}

DesignerWindow::~DesignerWindow()
{
    // The stack, a child, says it is clean again as it goes; by then this
    // window is no longer one to update.
    m_undo->disconnect(this);
}

void DesignerWindow::buildToolBar()
{
    QToolBar *tools = addToolBar(QStringLiteral("Relatório"));
    tools->setObjectName(QStringLiteral("designerTools"));
    QAction *saveAction = tools->addAction(QStringLiteral("Gravar"), this, [this] { save(); });
    saveAction->setShortcut(QKeySequence::Save);

    QMenu *reportMenu = menuBar()->addMenu(QStringLiteral("&Relatório"));
    reportMenu->addAction(saveAction);
    m_fromDataAction = reportMenu->addAction(QStringLiteral("Novo relatório a partir dos dados..."), this,
                                             [this] { newReportFromData(); });
    m_fromDataAction->setToolTip(QStringLiteral("Monta título, cabeçalho das colunas, detalhe e resumo com as colunas "
                                                "escolhidas de uma visão de dados"));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Editar"));
    // The menu names the step ("Desfazer mover elementos"); it holds the
    // shortcuts. The toolbar's buttons keep fixed labels, so that nothing
    // beside them moves as the step changes; they name it in their tips.
    QAction *undo = m_undo->createUndoAction(this, QStringLiteral("Desfazer"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction *redo = m_undo->createRedoAction(this, QStringLiteral("Refazer"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo);
    edit->addAction(redo);
    m_undoTool = new QAction(QStringLiteral("Desfazer"), this);
    m_redoTool = new QAction(QStringLiteral("Refazer"), this);
    connect(m_undoTool, &QAction::triggered, m_undo, &QUndoStack::undo);
    connect(m_redoTool, &QAction::triggered, m_undo, &QUndoStack::redo);
    const auto tips = [this] {
        m_undoTool->setEnabled(m_undo->canUndo());
        m_undoTool->setToolTip(m_undo->canUndo() ? QStringLiteral("Desfazer: %1 (Ctrl+Z)").arg(m_undo->undoText())
                                                 : QStringLiteral("Nada a desfazer"));
        m_redoTool->setEnabled(m_undo->canRedo());
        m_redoTool->setToolTip(m_undo->canRedo() ? QStringLiteral("Refazer: %1 (Ctrl+Y)").arg(m_undo->redoText())
                                                 : QStringLiteral("Nada a refazer"));
    };
    connect(m_undo, &QUndoStack::indexChanged, this, tips);
    connect(m_undo, &QUndoStack::cleanChanged, this, tips);
    tips();
    edit->addSeparator();
    edit->addAction(QStringLiteral("Recortar"), QKeySequence::Cut, this, &DesignerWindow::cutSelected);
    edit->addAction(QStringLiteral("Copiar"), QKeySequence::Copy, this, &DesignerWindow::copySelected);
    edit->addAction(QStringLiteral("Colar"), QKeySequence::Paste, this, [this] { paste(); });
    edit->addAction(QStringLiteral("Duplicar"), QKeySequence(Qt::CTRL | Qt::Key_D), this,
                    [this] { duplicateSelected(); });
    edit->addAction(QStringLiteral("Selecionar tudo na faixa"), QKeySequence::SelectAll, this, [this] {
        QList<DesignerElementRef> all;
        if (const ReportBand *band = m_canvas->currentBand().in(m_report))
            for (int i = 0; i < band->elements.size(); ++i)
                all.append({m_canvas->currentBand(), i});
        m_canvas->selectElements(all);
    });

    QMenu *arrange = menuBar()->addMenu(QStringLiteral("&Organizar"));
    const struct {
        const char *text;
        Alignment alignment;
    } alignments[] = {{"Alinhar à esquerda", Alignment::Left},
                      {"Alinhar à direita", Alignment::Right},
                      {"Alinhar pelo topo", Alignment::Top},
                      {"Alinhar pela base", Alignment::Bottom},
                      {"Centralizar na horizontal", Alignment::CenterHorizontal},
                      {"Centralizar na vertical", Alignment::CenterVertical}};
    for (const auto &a : alignments) {
        const Alignment alignment = a.alignment;
        arrange->addAction(QString::fromUtf8(a.text), this, [this, alignment] { alignSelected(alignment); });
    }
    arrange->addSeparator();
    arrange->addAction(QStringLiteral("Aumentar fonte"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight), this,
                       [this] { growFontSelected(1); });
    arrange->addAction(QStringLiteral("Diminuir fonte"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), this,
                       [this] { growFontSelected(-1); });
    arrange->addSeparator();
    arrange->addAction(QStringLiteral("Mesma largura"), this, [this] { sameSizeSelected(Qt::Horizontal); });
    arrange->addAction(QStringLiteral("Mesma altura"), this, [this] { sameSizeSelected(Qt::Vertical); });
    arrange->addSeparator();
    arrange->addAction(QStringLiteral("Distribuir na horizontal"), this,
                       [this] { distributeSelected(Qt::Horizontal); });
    arrange->addAction(QStringLiteral("Distribuir na vertical"), this, [this] { distributeSelected(Qt::Vertical); });
    buildViewMenu();
    tools->addSeparator();
    tools->addAction(m_undoTool);
    tools->addAction(m_redoTool);
    tools->addSeparator();
    const struct {
        const char *text;
        ReportElement::Kind kind;
    } kinds[] = {{"Texto", ReportElement::Kind::Label},       {"Campo", ReportElement::Kind::Field},
                 {"Expressão", ReportElement::Kind::Expression}, {"Linha", ReportElement::Kind::Line},
                 {"Retângulo", ReportElement::Kind::Rectangle}, {"Imagem", ReportElement::Kind::Image},
                 {"Código de barras", ReportElement::Kind::Barcode}};
    for (const auto &k : kinds) {
        const ReportElement::Kind kind = k.kind;
        tools->addAction(QString::fromUtf8(k.text), this, [this, kind] { addElement(kind); });
    }
    QAction *remove = tools->addAction(QStringLiteral("Apagar"), this, &DesignerWindow::removeSelectedElement);
    remove->setShortcut(QKeySequence::Delete);
    tools->addSeparator();
    tools->addAction(QStringLiteral("Visualizar"), this, &DesignerWindow::openPreviewWindow);
}

void DesignerWindow::buildDocks()
{
    m_page = new DesignerPagePanel;
    m_page->setPage(&m_report.page);
    m_parameters = new DesignerParameterPanel;
    m_parameters->setParameters(&m_report.parameters);
    m_data = new DesignerDataPanel;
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

    m_fields = new FieldTree;
    m_fields->setHeaderHidden(true);
    m_fields->setDragEnabled(true);
    m_fields->setDragDropMode(QAbstractItemView::DragOnly);
    m_fields->setToolTip(QStringLiteral("Arraste uma coluna para uma faixa para criar um campo."));
    auto *fields = new QDockWidget(QStringLiteral("Campos"), this);
    fields->setObjectName(QStringLiteral("fieldDock"));
    fields->setWidget(m_fields);
    addDockWidget(Qt::LeftDockWidgetArea, fields);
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
    connect(preview, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_previewTimer->start();
    });
}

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
    if (m_preview->isVisible())
        m_previewTimer->start();
}

bool DesignerWindow::isModified() const { return !m_undo->isClean(); }

void DesignerWindow::setDocumentName(const QString &name)
{
    m_documentName = name;
    updateTitle();
}

void DesignerWindow::updateTitle()
{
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
    return field ? QStringLiteral("%1 %2").arg(what).arg(quintptr(field)) : QString();
}

void DesignerWindow::recordChange(const QString &text, const QString &mergeKey)
{
    if (m_report == m_committed)
        return;
    if (m_report.dataViews != m_committed.dataViews || m_report.parameters != m_committed.parameters) {
        m_samples.clear();
    }
    ReportTemplate now = detachedCopy(m_report);
    auto *change = new DesignerChange(text, m_committed, now, mergeKey,
                                      [this](const ReportTemplate &state) { applyState(state); });
    m_committed = std::move(now);
    m_undo->push(change);
    updateTitle(); // the report's name may have changed
    schedulePreview();
}

void DesignerWindow::applyState(const ReportTemplate &state)
{
    const DesignerElementRef selected = m_canvas->selectedElement();
    m_properties->setElement(nullptr, {});
    m_report = state;
    m_committed = detachedCopy(state);
    m_canvas->clearHidden();
    m_samples.clear();
    m_page->setPage(&m_report.page);
    m_parameters->setParameters(&m_report.parameters);
    m_data->setTemplate(&m_report);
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
    m_canvas->setCurrentBand(m_bands->currentBand());
    onSelectionChanged();
}

void DesignerWindow::onSelectionChanged()
{
    m_objects->showSelection(m_canvas->selectedElements());
    QList<ReportElement *> elements;
    for (const DesignerElementRef &ref : m_canvas->selectedElements())
        if (ReportElement *element = ref.in(m_report))
            elements.append(element);
    m_properties->setElements(elements, viewNames());
}

DesignerElementRef DesignerWindow::addElement(ReportElement::Kind kind)
{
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
    if (kind == ReportElement::Kind::Field || kind == ReportElement::Kind::Barcode)
        element.dataView = bandRef.owner().in(m_report)->dataView;
    if (kind == ReportElement::Kind::Barcode)
        element.expression = m_report.parameter(QStringLiteral("Ordem_Registro")) ? QStringLiteral("@Ordem_Registro")
                                                                                   : QStringLiteral("'123456'");
    // Into free space of the band, never over what is there; the band
    // grows when it is full.
    const double width = m_report.page.contentSizeMm().width();
    element.rectMm.setWidth(qMin(element.rectMm.width(), width));
    element.rectMm = DesignerPlacement::freeRect(*band, element.rectMm.size(), width, m_canvas->gridStepMm());
    band->elements.append(element);
    const DesignerElementRef ref{bandRef, int(band->elements.size()) - 1};
    growBands({ref});
    onStructureChanged();
    m_canvas->select(ref);
    recordChange(QStringLiteral("inserir elemento"));
    return ref;
}

void DesignerWindow::removeSelectedElement()
{
    QList<DesignerElementRef> refs = m_canvas->selectedElements();
    refs.removeIf([this](const DesignerElementRef &ref) { return !ref.in(m_report); });
    if (refs.isEmpty())
        return;
    m_properties->setElement(nullptr, {});
    // From the last index down, so that the others keep their places.
    std::sort(refs.begin(), refs.end(), [](const DesignerElementRef &a, const DesignerElementRef &b) {
        return a.element > b.element;
    });
    for (const DesignerElementRef &ref : std::as_const(refs))
        ref.band.in(m_report)->elements.removeAt(ref.element);
    m_canvas->selectElements({});
    onStructureChanged();
    recordChange(refs.size() == 1 ? QStringLiteral("apagar elemento") : QStringLiteral("apagar elementos"));
}

void DesignerWindow::buildViewMenu()
{
    QMenu *view = menuBar()->addMenu(QStringLiteral("E&xibir"));
    view->addAction(QStringLiteral("Aumentar zoom"), QKeySequence::ZoomIn, m_canvas, &DesignerCanvas::zoomIn);
    view->addAction(QStringLiteral("Diminuir zoom"), QKeySequence::ZoomOut, m_canvas, &DesignerCanvas::zoomOut);
    view->addAction(QStringLiteral("Zoom 100%"), QKeySequence(Qt::CTRL | Qt::Key_0), m_canvas,
                    [this] { m_canvas->setZoom(1.0); });
    view->addAction(QStringLiteral("Ajustar à largura"), m_canvas, &DesignerCanvas::fitWidth);
    view->addSeparator();
    m_samplesAction = view->addAction(QStringLiteral("Valores de exemplo"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                                      [this](bool on) { setShowSamples(on); });
    m_samplesAction->setCheckable(true);
    m_samplesAction->setToolTip(QStringLiteral("Mostra os valores do documento escolhido em vez das fórmulas"));

    // On a row of its own: the document list needs the room.
    addToolBarBreak();
    QToolBar *grid = addToolBar(QStringLiteral("Grade"));
    grid->setObjectName(QStringLiteral("gridTools"));
    auto *zoomLabel = new QLabel(QStringLiteral("100%"));
    zoomLabel->setMinimumWidth(44);
    connect(m_canvas, &DesignerCanvas::zoomChanged, zoomLabel,
            [zoomLabel](double zoom) { zoomLabel->setText(QStringLiteral("%1%").arg(qRound(zoom * 100))); });
    grid->addAction(QStringLiteral("−"), m_canvas, &DesignerCanvas::zoomOut)->setToolTip(QStringLiteral("Diminuir zoom"));
    grid->addWidget(zoomLabel);
    grid->addAction(QStringLiteral("+"), m_canvas, &DesignerCanvas::zoomIn)->setToolTip(QStringLiteral("Aumentar zoom"));
    grid->addAction(QStringLiteral("Largura"), m_canvas, &DesignerCanvas::fitWidth)
        ->setToolTip(QStringLiteral("Ajustar à largura"));
    grid->addSeparator();
    grid->addAction(m_samplesAction);
    grid->addWidget(new QLabel(QStringLiteral(" Documento: ")));
    m_documentPicker = new DesignerDocumentPicker;
    connect(m_documentPicker, &DesignerDocumentPicker::documentChosen, this, &DesignerWindow::onDocumentChosen);
    grid->addWidget(m_documentPicker);
    grid->addSeparator();
    auto *showGrid = new QCheckBox(QStringLiteral("Grade"));
    showGrid->setChecked(m_canvas->gridVisible());
    connect(showGrid, &QCheckBox::toggled, m_canvas, &DesignerCanvas::setGridVisible);
    grid->addWidget(showGrid);
    auto *step = new QDoubleSpinBox;
    step->setRange(0.1, 50);
    step->setDecimals(1);
    step->setSingleStep(0.5);
    step->setSuffix(QStringLiteral(" mm"));
    step->setValue(m_canvas->gridStepMm());
    step->setToolTip(QStringLiteral("Passo da grade"));
    connect(step, &QDoubleSpinBox::valueChanged, m_canvas, &DesignerCanvas::setGridStepMm);
    grid->addWidget(step);
    auto *snap = new QCheckBox(QStringLiteral("Alinhar à grade"));
    snap->setChecked(m_canvas->snapsToGrid());
    connect(snap, &QCheckBox::toggled, m_canvas, &DesignerCanvas::setSnapToGrid);
    grid->addWidget(snap);
}

void DesignerWindow::setShowSamples(bool on)
{
    m_showSamples = on;
    if (m_samplesAction && m_samplesAction->isChecked() != on)
        m_samplesAction->setChecked(on);
    if (on)
        m_canvas->setShownText([this](const ReportElement &element) { return sampleText(element); });
    else
        m_canvas->setShownText({});
}

QString DesignerWindow::sampleText(const ReportElement &element)
{
    return m_samples.text(m_report, m_parameterOverrides, element);
}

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
        keys << refKey(ref);
    // Key presses in a row on the same elements are one step to undo.
    afterElementsChanged(refs, QStringLiteral("mover elementos"), QStringLiteral("nudge ") + keys.join(u' '));
}

void DesignerWindow::growFontSelected(double points)
{
    const QList<DesignerElementRef> refs = m_canvas->selectedElements();
    DesignerArrange::growFont(m_report, refs, points);
    afterElementsChanged(refs, points > 0 ? QStringLiteral("aumentar fonte") : QStringLiteral("diminuir fonte"));
}

void DesignerWindow::copySelected()
{
    const QByteArray bytes = DesignerClipboard::copy(m_report, m_canvas->selectedElements());
    if (bytes.isEmpty())
        return;
    auto *copied = new QMimeData;
    copied->setData(DesignerClipboard::mimeType(), bytes);
    QGuiApplication::clipboard()->setMimeData(copied);
}

void DesignerWindow::cutSelected()
{
    copySelected();
    removeSelectedElement();
}

QList<DesignerElementRef> DesignerWindow::paste()
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    if (!clipboard || !clipboard->hasFormat(DesignerClipboard::mimeType()))
        return {};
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
    QList<ReportElement> copies;
    const QList<DesignerElementRef> refs = m_canvas->selectedElements();
    if (refs.isEmpty())
        return {};
    // The copies go into the band of the first element chosen.
    m_canvas->setCurrentBand(refs.first().band);
    for (const DesignerElementRef &ref : refs)
        copies.append(*ref.in(m_report));
    const QList<DesignerElementRef> added = DesignerClipboard::insert(
        m_report, m_canvas->currentBand(), copies, DesignerPlacement::copyOffset(m_canvas->gridStepMm()));
    if (!added.isEmpty())
        afterElementsChanged(added, QStringLiteral("duplicar elementos"));
    return added;
}

DesignerElementRef DesignerWindow::insertField(const DesignerBandRef &bandRef, const QPointF &posMm,
                                               const QString &view, const QString &column)
{
    ReportBand *band = bandRef.in(m_report);
    if (!band)
        return {};
    ReportElement element;
    element.kind = ReportElement::Kind::Field;
    element.dataView = view;
    element.column = column;
    element.rectMm = QRectF(posMm, defaultRect(ReportElement::Kind::Field).size());
    band->elements.append(element);
    const DesignerElementRef ref{bandRef, int(band->elements.size()) - 1};
    m_canvas->setCurrentBand(bandRef);
    growBands({ref});
    afterElementsChanged({ref}, QStringLiteral("inserir campo"));
    return ref;
}

namespace {
// The columns of one view, ticked, with the format each will print in.
bool askFromData(QWidget *parent, const QList<QPair<QString, QList<DesignerFromData::Column>>> &offered, QString *view,
                 QList<DesignerFromData::Column> *columns)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Novo relatório a partir dos dados"));
    auto *views = new QComboBox;
    for (const auto &[name, viewColumns] : offered)
        views->addItem(name);
    auto *list = new QListWidget;
    const auto fill = [&] {
        list->clear();
        for (const DesignerFromData::Column &column : offered.value(views->currentIndex()).second) {
            const int format = DesignerFormats::indexOf(column.format);
            auto *item = new QListWidgetItem(
                QStringLiteral("%1 (%2)").arg(column.name, DesignerFormats::choices().at(format).caption), list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    };
    fill();
    QObject::connect(views, &QComboBox::currentIndexChanged, &dialog, fill);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Montar"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(QStringLiteral("Visão de dados"), views);
    form->addRow(QStringLiteral("Colunas"), list);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted || views->currentIndex() < 0)
        return false;
    *view = views->currentText();
    *columns = offered.value(views->currentIndex()).second;
    for (int i = 0; i < columns->size() && i < list->count(); ++i)
        (*columns)[i].chosen = list->item(i)->checkState() == Qt::Checked;
    return true;
}
}

bool DesignerWindow::newReportFromData()
{
    QList<QPair<QString, QList<DesignerFromData::Column>>> offered;
    QStringList unavailable;
    for (int i = 0; i < m_report.dataViews.size(); ++i) {
        const DataView &view = m_report.dataViews.at(i);
        if (!view.master.isEmpty())
            continue; // its rows belong to another view's rows
        try {
            offered.append({view.name, DesignerFromData::columnsOf(m_data->sampleRows(i))});
        } catch (const AppError &e) {
            unavailable << QStringLiteral("%1: %2").arg(view.name, e.message());
        }
    }
    if (offered.isEmpty()) {
        UserDialogs::current().message(
            unavailable.isEmpty()
                ? QStringLiteral("O relatório não tem uma visão de dados. Crie uma na aba \"Dados\" primeiro.")
                : QStringLiteral("Nenhuma visão de dados pôde ser lida:\n%1").arg(unavailable.join(u'\n')),
            TDMrb::CaptionDesigner, DialogIcon::Warning);
        return false;
    }
    QString view;
    QList<DesignerFromData::Column> columns;
    const bool chosen = m_chooseFromData ? m_chooseFromData(offered, &view, &columns)
                                         : askFromData(this, offered, &view, &columns);
    if (!chosen || std::none_of(columns.cbegin(), columns.cend(), [](const auto &c) { return c.chosen; }))
        return false;
    const QString openName = m_documentName.isEmpty() ? m_report.name : m_documentName;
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
    ReportTemplate fresh = detachedCopy(m_report);
    fresh.name = name;
    DesignerFromData::build(&fresh, view, columns);
    if (m_newReportHandler) {
        m_newReportHandler(fresh, name);
        return true;
    }
    auto *window = new DesignerWindow(fresh, m_dmrb);
    window->setDocumentName(name);
    window->showMaximized();
    return true;
}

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

void DesignerWindow::refreshFieldList()
{
    m_fields->clear();
    for (int i = 0; i < m_report.dataViews.size(); ++i) {
        auto *viewItem = new QTreeWidgetItem(m_fields, {m_report.dataViews.at(i).name});
        viewItem->setFlags(Qt::ItemIsEnabled);
        try {
            const ResultSet rows = m_data->sampleRows(i);
            for (const QString &column : rows.columns()) {
                auto *columnItem = new QTreeWidgetItem(viewItem, {column});
                columnItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            }
        } catch (const AppError &e) {
            auto *why = new QTreeWidgetItem(viewItem, {e.message()});
            why->setFlags(Qt::NoItemFlags);
        }
        viewItem->setExpanded(true);
    }
}

bool DesignerWindow::save()
{
    if (!m_saveHandler)
        return false;
    try {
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
    m_undo->setClean();
    // Saved all the same: the list says what the print will cut or cover.
    m_saveWarning = DesignerPlacement::summary(DesignerPlacement::problems(m_report), m_report.page.isRoll());
    QString text = QStringLiteral("Relatório gravado às %1.").arg(Clock::current().now().toString(QStringLiteral("HH:mm:ss")));
    if (!m_saveWarning.isEmpty())
        text += QStringLiteral(" Atenção: %1.").arg(m_saveWarning);
    statusBar()->showMessage(text);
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
    m_previewTimer->stop();
    m_previewError.clear();
    m_previewImage = QImage();
    try {
        const RenderedDocument doc = renderForPreview();
        m_previewWidth = previewWidth();
        // The first page of a long roll is tall: drawn off the window's thread too.
        if (!doc.pages.isEmpty()) {
            const QScopedValueRollback<bool> rendering(m_rendering, true);
            const int width = m_previewWidth;
            QImage image;
            RenderWorker::run([&] { image = PreviewWindow::pageImage(doc, 0, width); });
            m_previewImage = std::move(image);
        }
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

void DesignerWindow::openPreviewWindow()
{
    try {
        auto *window = new PreviewWindow(renderForPreview(), m_documentName.isEmpty() ? m_report.name : m_documentName);
        window->showFitted();
    } catch (const AppError &e) {
        UserDialogs::current().message(e.message(), TDMrb::CaptionDesigner, DialogIcon::Error);
    }
}

RenderedDocument DesignerWindow::renderForPreview()
{
    Report report;
    QString error;
    if (!report.setDefinition(m_report, &error))
        throw AppError(error);
    for (auto it = m_parameterOverrides.cbegin(); it != m_parameterOverrides.cend(); ++it)
        if (report.hasParameter(it.key()) && !report.setParameter(it.key(), it.value(), &error))
            throw AppError(error);
    // Laid out off the window's thread: a long document keeps the window
    // painting while it is drawn.
    const QScopedValueRollback<bool> rendering(m_rendering, true);
    RenderedDocument doc;
    Conexao *dataConnection = connection();
    const QDateTime now = Clock::current().now();
    RenderWorker::run([&] { doc = report.render(dataConnection, now); });
    return doc;
}

void DesignerWindow::setItemId(qint64 itemId) { m_documentPicker->load(connection(), itemId); }

void DesignerWindow::onDocumentChosen()
{
    const QString ordem = m_documentPicker->ordemRegistro();
    m_parameterOverrides.clear();
    if (!ordem.isEmpty())
        m_parameterOverrides.insert(QStringLiteral("ordem_registro"), ordem);
    m_data->setParameterOverrides(m_parameterOverrides);
    m_samples.clear();
    if (m_showSamples)
        setShowSamples(true);
    if (m_preview->isVisible())
        refreshPreview();
}

int DesignerWindow::previewWidth() const
{
    // Room is left for the vertical scroll bar whether it shows or not, so
    // that its coming and going does not change the width drawn at.
    return qMax(minimumPreviewWidthPx, m_previewScroll->width() - 2 * m_previewScroll->frameWidth()
                                           - m_previewScroll->verticalScrollBar()->sizeHint().width());
}

bool DesignerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_previewScroll && event->type() == QEvent::Resize && m_preview->isVisible()
        && qAbs(previewWidth() - m_previewWidth) > 4)
        m_previewTimer->start();
    return QMainWindow::eventFilter(watched, event);
}

void DesignerWindow::showEvent(QShowEvent *event)
{
    if (m_dmrb)
        m_dmrb->ppDesigner1Show();
    QMainWindow::showEvent(event);
}

void DesignerWindow::closeEvent(QCloseEvent *event)
{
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
    event->accept();
}
