/*
 * Wires the designer window's menus and toolbars to its actions, reaching directly into
 * DesignerWindow's members such as m_undo, m_canvas and m_report. build() needs the window's undo
 * stack and canvas to exist, since actions connect to them at once. It also stores the from-data,
 * undo and redo tool, samples and document picker objects on the window. buildViewMenu() runs
 * between the main toolbar's save button and its remaining buttons.
 */
#include "DesignerMenus.h"

#include "DesignerCanvas.h"
#include "DesignerDocumentPicker.h"
#include "DesignerWindow.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenuBar>
#include <QToolBar>
#include <QUndoStack>

void DesignerMenus::build(DesignerWindow &w)
{
    using Alignment = DesignerWindow::Alignment;
    QToolBar *tools = w.addToolBar(QStringLiteral("Relatório"));
    tools->setObjectName(QStringLiteral("designerTools"));
    // The same action also goes into the Relatório menu, so the toolbar button and the menu item
    // share shortcut and state.
    QAction *saveAction = tools->addAction(QStringLiteral("Gravar"), &w, [&w] { w.save(); });
    saveAction->setShortcut(QKeySequence::Save);

    QMenu *reportMenu = w.menuBar()->addMenu(QStringLiteral("&Relatório"));
    reportMenu->addAction(saveAction);
    w.m_fromDataAction = reportMenu->addAction(QStringLiteral("Novo relatório a partir dos dados..."), &w,
                                               [&w] { w.newReportFromData(); });
    w.m_fromDataAction->setToolTip(
        QStringLiteral("Monta título, cabeçalho das colunas, detalhe e resumo com as colunas "
                       "escolhidas de uma visão de dados"));

    QMenu *edit = w.menuBar()->addMenu(QStringLiteral("&Editar"));
    // The menu names the step ("Desfazer mover elementos"); it holds the
    // shortcuts. The toolbar's buttons keep fixed labels, so that nothing
    // beside them moves as the step changes; they name it in their tips.
    QAction *undo = w.m_undo->createUndoAction(&w, QStringLiteral("Desfazer"));
    undo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QAction *redo = w.m_undo->createRedoAction(&w, QStringLiteral("Refazer"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    edit->addAction(undo);
    edit->addAction(redo);
    // Plain actions rather than the stack's own, whose text changes with each step; tips keeps
    // their enabled state and tooltip in step instead.
    w.m_undoTool = new QAction(QStringLiteral("Desfazer"), &w);
    w.m_redoTool = new QAction(QStringLiteral("Refazer"), &w);
    QObject::connect(w.m_undoTool, &QAction::triggered, w.m_undo, &QUndoStack::undo);
    QObject::connect(w.m_redoTool, &QAction::triggered, w.m_undo, &QUndoStack::redo);
    // With nothing to undo the button is disabled and its tip reads "Nada a desfazer"; otherwise
    // the tip names the stack's next step and its shortcut.
    const auto tips = [&w] {
        w.m_undoTool->setEnabled(w.m_undo->canUndo());
        w.m_undoTool->setToolTip(w.m_undo->canUndo() ? QStringLiteral("Desfazer: %1 (Ctrl+Z)").arg(w.m_undo->undoText())
                                                     : QStringLiteral("Nada a desfazer"));
        w.m_redoTool->setEnabled(w.m_undo->canRedo());
        w.m_redoTool->setToolTip(w.m_undo->canRedo() ? QStringLiteral("Refazer: %1 (Ctrl+Y)").arg(w.m_undo->redoText())
                                                     : QStringLiteral("Nada a refazer"));
    };
    // indexChanged covers push, undo and redo; cleanChanged fires when the stack reaches or leaves
    // its saved state.
    QObject::connect(w.m_undo, &QUndoStack::indexChanged, &w, tips);
    QObject::connect(w.m_undo, &QUndoStack::cleanChanged, &w, tips);
    // Called once so the buttons are right before the first change.
    tips();
    edit->addSeparator();
    edit->addAction(QStringLiteral("Recortar"), QKeySequence::Cut, &w, &DesignerWindow::cutSelected);
    edit->addAction(QStringLiteral("Copiar"), QKeySequence::Copy, &w, &DesignerWindow::copySelected);
    edit->addAction(QStringLiteral("Colar"), QKeySequence::Paste, &w, [&w] { w.paste(); });
    edit->addAction(QStringLiteral("Duplicar"), QKeySequence(Qt::CTRL | Qt::Key_D), &w,
                    [&w] { w.duplicateSelected(); });
    // Selects every element of the canvas's current band; with no current band an empty list is
    // passed.
    edit->addAction(QStringLiteral("Selecionar tudo na faixa"), QKeySequence::SelectAll, &w, [&w] {
        QList<DesignerElementRef> all;
        if (const ReportBand *band = w.m_canvas->currentBand().in(w.m_report))
            for (int i = 0; i < band->elements.size(); ++i)
                all.append({w.m_canvas->currentBand(), i});
        w.m_canvas->selectElements(all);
    });

    QMenu *arrange = w.menuBar()->addMenu(QStringLiteral("&Organizar"));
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
        // Copied into the lambda by value: the array is local to build() and gone by the time the
        // action fires.
        const Alignment alignment = a.alignment;
        arrange->addAction(QString::fromUtf8(a.text), &w, [&w, alignment] { w.alignSelected(alignment); });
    }
    arrange->addSeparator();
    // The font size moves one step per press in either direction.
    arrange->addAction(QStringLiteral("Aumentar fonte"), QKeySequence(Qt::CTRL | Qt::Key_BracketRight), &w,
                       [&w] { w.growFontSelected(1); });
    arrange->addAction(QStringLiteral("Diminuir fonte"), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), &w,
                       [&w] { w.growFontSelected(-1); });
    arrange->addSeparator();
    arrange->addAction(QStringLiteral("Mesma largura"), &w, [&w] { w.sameSizeSelected(Qt::Horizontal); });
    arrange->addAction(QStringLiteral("Mesma altura"), &w, [&w] { w.sameSizeSelected(Qt::Vertical); });
    arrange->addSeparator();
    arrange->addAction(QStringLiteral("Distribuir na horizontal"), &w, [&w] { w.distributeSelected(Qt::Horizontal); });
    arrange->addAction(QStringLiteral("Distribuir na vertical"), &w, [&w] { w.distributeSelected(Qt::Vertical); });
    // Adds the Exibir menu and the grid toolbar here, so Exibir follows Organizar in the menu bar
    // and the break comes after the main toolbar.
    buildViewMenu(w);
    tools->addSeparator();
    tools->addAction(w.m_undoTool);
    tools->addAction(w.m_redoTool);
    tools->addSeparator();
    const struct {
        const char *text;
        ReportElement::Kind kind;
    } kinds[] = {{"Texto", ReportElement::Kind::Label},
                 {"Campo", ReportElement::Kind::Field},
                 {"Expressão", ReportElement::Kind::Expression},
                 {"Linha", ReportElement::Kind::Line},
                 {"Retângulo", ReportElement::Kind::Rectangle},
                 {"Imagem", ReportElement::Kind::Image},
                 {"Código de barras", ReportElement::Kind::Barcode}};
    // One button per element kind, each handing its kind to addElement.
    for (const auto &k : kinds) {
        const ReportElement::Kind kind = k.kind;
        tools->addAction(QString::fromUtf8(k.text), &w, [&w, kind] { w.addElement(kind); });
    }
    // The Delete key removes the selected element through this toolbar action.
    QAction *remove = tools->addAction(QStringLiteral("Apagar"), &w, &DesignerWindow::removeSelectedElement);
    remove->setShortcut(QKeySequence::Delete);
    tools->addSeparator();
    tools->addAction(QStringLiteral("Visualizar"), &w, &DesignerWindow::openPreviewWindow);
}

void DesignerMenus::buildViewMenu(DesignerWindow &w)
{
    // Builds the Exibir menu and the grid toolbar, wiring zoom, sample values, document choice and
    // grid settings straight to the canvas and window.
    QMenu *view = w.menuBar()->addMenu(QStringLiteral("E&xibir"));
    view->addAction(QStringLiteral("Aumentar zoom"), QKeySequence::ZoomIn, w.m_canvas, &DesignerCanvas::zoomIn);
    view->addAction(QStringLiteral("Diminuir zoom"), QKeySequence::ZoomOut, w.m_canvas, &DesignerCanvas::zoomOut);
    view->addAction(QStringLiteral("Zoom 100%"), QKeySequence(Qt::CTRL | Qt::Key_0), w.m_canvas,
                    [&w] { w.m_canvas->setZoom(1.0); });
    view->addAction(QStringLiteral("Ajustar à largura"), w.m_canvas, &DesignerCanvas::fitWidth);
    view->addSeparator();
    w.m_samplesAction = view->addAction(QStringLiteral("Valores de exemplo"), QKeySequence(Qt::CTRL | Qt::Key_E), &w,
                                        [&w](bool on) { w.setShowSamples(on); });
    w.m_samplesAction->setCheckable(true);
    w.m_samplesAction->setToolTip(QStringLiteral("Mostra os valores do documento escolhido em vez das fórmulas"));

    // On a row of its own: the document list needs the room.
    w.addToolBarBreak();
    // Placed after the break, so this toolbar starts a new row below the main one.
    QToolBar *grid = w.addToolBar(QStringLiteral("Grade"));
    grid->setObjectName(QStringLiteral("gridTools"));
    auto *zoomLabel = new QLabel(QStringLiteral("100%"));
    zoomLabel->setMinimumWidth(44);
    QObject::connect(w.m_canvas, &DesignerCanvas::zoomChanged, zoomLabel,
                     [zoomLabel](double zoom) { zoomLabel->setText(QStringLiteral("%1%").arg(qRound(zoom * 100))); });
    grid->addAction(QStringLiteral("−"), w.m_canvas, &DesignerCanvas::zoomOut)
        ->setToolTip(QStringLiteral("Diminuir zoom"));
    grid->addWidget(zoomLabel);
    grid->addAction(QStringLiteral("+"), w.m_canvas, &DesignerCanvas::zoomIn)
        ->setToolTip(QStringLiteral("Aumentar zoom"));
    grid->addAction(QStringLiteral("Largura"), w.m_canvas, &DesignerCanvas::fitWidth)
        ->setToolTip(QStringLiteral("Ajustar à largura"));
    grid->addSeparator();
    grid->addAction(w.m_samplesAction);
    grid->addWidget(new QLabel(QStringLiteral(" Documento: ")));
    w.m_documentPicker = new DesignerDocumentPicker;
    // A chosen document is handed to the window, which owns what the canvas shows for it.
    QObject::connect(w.m_documentPicker, &DesignerDocumentPicker::documentChosen, &w,
                     &DesignerWindow::onDocumentChosen);
    grid->addWidget(w.m_documentPicker);
    grid->addSeparator();
    auto *showGrid = new QCheckBox(QStringLiteral("Grade"));
    // Each control takes the canvas's current value before its signal is connected, so setting it
    // here calls no setter.
    showGrid->setChecked(w.m_canvas->gridVisible());
    QObject::connect(showGrid, &QCheckBox::toggled, w.m_canvas, &DesignerCanvas::setGridVisible);
    grid->addWidget(showGrid);
    auto *step = new QDoubleSpinBox;
    // Steps from 0.1 to 50 mm, with one decimal and half-millimetre increments.
    step->setRange(0.1, 50);
    step->setDecimals(1);
    step->setSingleStep(0.5);
    step->setSuffix(QStringLiteral(" mm"));
    step->setValue(w.m_canvas->gridStepMm());
    step->setToolTip(QStringLiteral("Passo da grade"));
    QObject::connect(step, &QDoubleSpinBox::valueChanged, w.m_canvas, &DesignerCanvas::setGridStepMm);
    grid->addWidget(step);
    auto *snap = new QCheckBox(QStringLiteral("Alinhar à grade"));
    snap->setChecked(w.m_canvas->snapsToGrid());
    QObject::connect(snap, &QCheckBox::toggled, w.m_canvas, &DesignerCanvas::setSnapToGrid);
    grid->addWidget(snap);
}
