#pragma once

#include "DesignerArrange.h"
#include "DesignerFromData.h"
#include "DesignerSamples.h"
#include "DesignerRefs.h"
#include "report/RenderedDocument.h"
#include "report/TemplateCheck.h"
#include "report/ReportTemplate.h"

#include "connection/ResultSet.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>

#include <functional>
#include <optional>

class Conexao;
class DesignerBandPanel;
class DesignerCanvas;
class DesignerDataPanel;
class DesignerDocumentPicker;
class DesignerFieldList;
struct DesignerExpressionSources;
class DesignerObjectTree;
class DesignerPagePanel;
class DesignerParameterPanel;
class DesignerPropertyPanel;
class QLabel;
class QScrollArea;
class QTimer;
class QTreeWidget;
class QUndoStack;
class TDMrb;

// The report designer: one template, edited on a page of bands and
// elements, with panels for the page, the parameters, the data views, the
// bands and the selected element's properties, and a live preview drawn
// by the report engine. The window keeps its own copy of the template;
// saving hands that copy to the save handler (the explorer writes it into
// rb_item). It deletes itself when closed.
class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    // Throws AppError with the text for the user when the template could
    // not be stored; the designer stays open and modified then.
    using SaveHandler = std::function<void(const ReportTemplate &report)>;

    // The data module (not owned, may be null in tests of the window
    // alone) gives the connection for trial runs and previews, and its
    // designer show step.
    DesignerWindow(const ReportTemplate &report, TDMrb *dmrb, QWidget *parent = nullptr);
    ~DesignerWindow() override;

    void setSaveHandler(SaveHandler handler) { m_saveHandler = std::move(handler); }
    void setDocumentName(const QString &name);
    // The repository item being edited: its kind of document decides the
    // recent documents offered to preview it with (the latest at first).
    void setItemId(qint64 itemId);
    DesignerDocumentPicker *documentPicker() const { return m_documentPicker; }

    const ReportTemplate &reportTemplate() const { return m_report; }
    // Modified: the template differs from the one last saved (or opened),
    // as the undo stack tells; undoing back to it makes it unmodified.
    bool isModified() const;
    QUndoStack *undoStack() const { return m_undo; }

    DesignerCanvas *canvas() const { return m_canvas; }
    DesignerPropertyPanel *propertyPanel() const { return m_properties; }
    DesignerPagePanel *pagePanel() const { return m_page; }
    DesignerParameterPanel *parameterPanel() const { return m_parameters; }
    DesignerDataPanel *dataPanel() const { return m_data; }
    DesignerBandPanel *bandPanel() const { return m_bands; }

    // Saves through the handler; false after telling the user why not.
    // First the template is proven: laid out in memory against the latest
    // document of every kind whose queue prints this item (TemplateProof),
    // or, for an item no queue prints, its names checked against the data
    // views' columns. When that fails the user is told what and where and
    // asked "Salvar mesmo assim?", "Não" by default (Escape too): the
    // designer then stays open with the change unsaved. Elements past the
    // usable width or over one another do not stop it: they are listed in
    // the status bar (and in saveWarning()).
    bool save();
    QString saveWarning() const { return m_saveWarning; }
    // Adds an element of a kind to the current band (the first band when
    // none is chosen) and selects it. Invalid when there is no band.
    DesignerElementRef addElement(ReportElement::Kind kind);
    // Deletes every selected element (the Delete key).
    void removeSelectedElement();

    // Work on the selected elements; the first one chosen is the reference
    // for the sizes.
    using Alignment = DesignerArrange::Alignment;
    void alignSelected(Alignment alignment);
    void sameSizeSelected(Qt::Orientation orientation); // Horizontal: same width
    void distributeSelected(Qt::Orientation orientation);
    void nudgeSelected(const QPointF &deltaMm);
    // Makes the font of every selected text element larger (or smaller).
    void growFontSelected(double points);
    // Copies the selected elements to the clipboard; paste puts them into
    // the current band of this or another designer and selects them.
    void copySelected();
    void cutSelected();
    QList<DesignerElementRef> paste();
    QList<DesignerElementRef> duplicateSelected();
    // A field element bound to a view's column, as dropped from the field list.
    DesignerElementRef insertField(const DesignerBandRef &band, const QPointF &posMm, const QString &view,
                                   const QString &column);
    QTreeWidget *fieldList() const;
    // Bands and elements as a tree, in step with the page's selection.
    DesignerObjectTree *objectTree() const { return m_objects; }

    // The page shows sample values (from the first row of each data view,
    // with the parameters' values) instead of formulas.
    void setShowSamples(bool on);
    bool showsSamples() const { return m_showSamples; }
    // What an element shows in sample mode.
    QString sampleText(const ReportElement &element);
    // Lists every data view with its columns (by running it on the
    // connection); views that do not run show why.
    void refreshFieldList();
    // The views' columns (by running them), the parameters: what the
    // expression editor offers.
    DesignerExpressionSources expressionSources();
    // The same names, for checking fields and parameters; kept until the
    // views, the parameters or the document shown change.
    const TemplateCheck::Names &checkedNames();

    // "Novo relatório a partir dos dados": offers the views (those that
    // follow no other) with their columns, each with its guessed format;
    // the chooser answers with a view and the columns it keeps. After a
    // question that names the view and the open report (default "Não"),
    // a new report is built beside the open one, which is never changed:
    // handed to the new-report handler (the explorer stores it as a new
    // item and opens it), or, without one, opened in a designer window of
    // its own. False when nothing was built.
    using FromDataChooser = std::function<bool(const QList<QPair<QString, QList<DesignerFromData::Column>>> &offered,
                                               QString *view, QList<DesignerFromData::Column> *columns)>;
    void setFromDataChooser(FromDataChooser chooser) { m_chooseFromData = std::move(chooser); }
    // name: what the new report is proposed to be called.
    using NewReportHandler = std::function<void(const ReportTemplate &report, const QString &name)>;
    void setNewReportHandler(NewReportHandler handler) { m_newReportHandler = std::move(handler); }
    bool newReportFromData();
    QAction *fromDataAction() const { return m_fromDataAction; }

    // Takes the template's edits since the last call as one change on the
    // undo stack. Changes with the same merge key in a row become one.
    void recordChange(const QString &text, const QString &mergeKey = QString());

    // Draws the first page of the template again, now.
    void refreshPreview();
    const QImage &previewImage() const { return m_previewImage; }
    QString previewError() const { return m_previewError; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Builds the menus and tool bars, which act on the window's members.
    friend class DesignerMenus;

    void afterElementsChanged(const QList<DesignerElementRef> &select, const QString &text,
                              const QString &mergeKey = QString());
    void growBands(const QList<DesignerElementRef> &refs);
    void buildDocks();
    void schedulePreview();
    int previewWidth() const;
    void applyState(const ReportTemplate &state);
    void updateTitle();
    QString typingKey(const QString &what) const;
    void onStructureChanged();
    void onSelectionChanged();
    void openPreviewWindow();
    void onDocumentChosen();
    RenderedDocument renderForPreview();
    Conexao *connection() const;
    QStringList viewNames() const;
    void forgetNames();

    ReportTemplate m_report;
    TDMrb *m_dmrb;
    SaveHandler m_saveHandler;
    QString m_documentName;
    QString m_saveWarning;
    // The template as the undo stack's top command left it: the state the
    // next change starts from. It never shares list storage with m_report,
    // whose elements the panels edit through pointers.
    ReportTemplate m_committed;
    QUndoStack *m_undo;

    DesignerCanvas *m_canvas;
    DesignerPropertyPanel *m_properties;
    DesignerPagePanel *m_page;
    DesignerParameterPanel *m_parameters;
    DesignerDataPanel *m_data;
    DesignerBandPanel *m_bands;
    DesignerFieldList *m_fields;
    DesignerObjectTree *m_objects;
    bool m_showSamples = false;
    QAction *m_samplesAction = nullptr;
    DesignerDocumentPicker *m_documentPicker = nullptr;
    // Parameter values of the document shown (by lower-case name), used
    // by the preview and the sample values instead of the report's own.
    QHash<QString, QVariant> m_parameterOverrides;
    FromDataChooser m_chooseFromData;
    NewReportHandler m_newReportHandler;
    QAction *m_fromDataAction = nullptr;
    QAction *m_undoTool = nullptr; // fixed labels; the step to undo is in the tip
    QAction *m_redoTool = nullptr;
    // The data views' first rows for sample mode; emptied whenever the
    // views, the parameters or the document shown change.
    DesignerSamples m_samples;
    std::optional<TemplateCheck::Names> m_names;
    QTimer *m_problemsTimer; // marks the page again a moment after the names change
    qint64 m_itemId = -1;
    QLabel *m_preview;
    QScrollArea *m_previewScroll;
    int m_previewWidth = 0; // the width the preview was last drawn at
    QTimer *m_previewTimer;
    bool m_rendering = false; // a preview is being laid out
    QImage m_previewImage;
    QString m_previewError;
};
