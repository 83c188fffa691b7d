#pragma once

#include "DesignerRefs.h"
#include "report/ReportTemplate.h"

#include <QImage>
#include <QMainWindow>

#include <functional>

class Conexao;
class DesignerBandPanel;
class DesignerCanvas;
class DesignerDataPanel;
class DesignerPagePanel;
class DesignerParameterPanel;
class DesignerPropertyPanel;
class QLabel;
class QTimer;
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

    void setSaveHandler(SaveHandler handler) { m_saveHandler = std::move(handler); }
    void setDocumentName(const QString &name) { m_documentName = name; }

    const ReportTemplate &reportTemplate() const { return m_report; }
    bool isModified() const { return m_modified; }

    DesignerCanvas *canvas() const { return m_canvas; }
    DesignerPropertyPanel *propertyPanel() const { return m_properties; }
    DesignerPagePanel *pagePanel() const { return m_page; }
    DesignerParameterPanel *parameterPanel() const { return m_parameters; }
    DesignerDataPanel *dataPanel() const { return m_data; }
    DesignerBandPanel *bandPanel() const { return m_bands; }

    // Saves through the handler; false after telling the user why not.
    bool save();
    // Adds an element of a kind to the current band (the first band when
    // none is chosen) and selects it. Invalid when there is no band.
    DesignerElementRef addElement(ReportElement::Kind kind);
    void removeSelectedElement();

    // Draws the first page of the template again, now.
    void refreshPreview();
    const QImage &previewImage() const { return m_previewImage; }
    QString previewError() const { return m_previewError; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolBar();
    void buildDocks();
    void markModified();
    void onStructureChanged();
    void onSelectionChanged();
    void openPreviewWindow();
    Conexao *connection() const;
    QStringList viewNames() const;

    ReportTemplate m_report;
    TDMrb *m_dmrb;
    SaveHandler m_saveHandler;
    QString m_documentName;
    bool m_modified = false;

    DesignerCanvas *m_canvas;
    DesignerPropertyPanel *m_properties;
    DesignerPagePanel *m_page;
    DesignerParameterPanel *m_parameters;
    DesignerDataPanel *m_data;
    DesignerBandPanel *m_bands;
    QLabel *m_preview;
    QTimer *m_previewTimer;
    QImage m_previewImage;
    QString m_previewError;
};
