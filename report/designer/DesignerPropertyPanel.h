#pragma once

#include "report/ReportElement.h"
#include "report/TemplateCheck.h"

#include <QList>
#include <QWidget>

#include <array>
#include <functional>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class DesignerExpressionEditor;
struct DesignerExpressionSources;

// The properties of the selected elements: place and size, text, field or
// expression, format, font, alignment, borders, pen, colour and, for bar
// codes, the kind of code. With several elements chosen it shows the
// properties they all have, with the first one's values; an edit is
// written into every one of them (only the property edited), at once, and
// announced with changed(). The elements are not owned; the window clears
// them (setElement(nullptr)) before anything could move them in memory.
class DesignerPropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit DesignerPropertyPanel(QWidget *parent = nullptr);

    // Shows an element (nullptr: none) with the names of the template's views.
    void setElement(ReportElement *element, const QStringList &viewNames);
    void setElements(const QList<ReportElement *> &elements, const QStringList &viewNames);
    ReportElement *element() const { return m_elements.value(0); }
    const QList<ReportElement *> &elements() const { return m_elements; }
    // The check box that draws one side of the element's border.
    QCheckBox *borderBox(ReportElement::Side side) const;
    QLineEdit *textEdit() const { return m_text; }
    QLineEdit *expressionEdit() const { return m_expression; }
    QDoubleSpinBox *widthBox() const { return m_width; }
    QDoubleSpinBox *pointSizeBox() const { return m_pointSize; }
    QCheckBox *boldBox() const { return m_bold; }
    // The formats by name, the pattern of "Personalizado" and the example
    // of the format chosen ("Moeda: R$ 1.234,56").
    QComboBox *formatBox() const { return m_format; }
    QLineEdit *patternEdit() const { return m_pattern; }
    QLabel *formatExample() const { return m_example; }
    // What the report's parser says of the expression as it is typed.
    QLabel *expressionCheck() const { return m_expressionCheck; }
    QComboBox *symbologyBox() const { return m_symbology; }
    QPushButton *colorButton() const { return m_colorButton; }
    // What the colour button does once the picker was answered.
    void setColor(const QColor &color);
    // Whether a property's row is offered for what is chosen now.
    bool offers(QWidget *editor) const;
    // Gives an image element its picture (encoded bytes). Its box takes the
    // picture's proportions at its present width, so that nothing is drawn
    // squeezed; false when the bytes are no image.
    bool setImageData(const QByteArray &bytes);

    // The expression editor's button inside the expression's field and
    // inside "Visível se".
    QAction *expressionEditorAction() const { return m_editExpression; }
    QAction *visibleWhenEditorAction() const { return m_editVisibleWhen; }
    // What the editor offers to pick from, asked each time it opens.
    void setExpressionSources(std::function<DesignerExpressionSources()> sources) { m_sources = std::move(sources); }
    // The names the expression field is checked against as it is typed
    // (null: only its syntax is).
    void setNames(std::function<const TemplateCheck::Names *()> names) { m_names = std::move(names); }
    // Shows the editor and says whether it was confirmed (a seam: tests
    // answer it themselves).
    using EditorRunner = std::function<bool(DesignerExpressionEditor &)>;
    void setEditorRunner(EditorRunner runner) { m_runEditor = std::move(runner); }

signals:
    void changed();

private:
    void load();
    void store();
    void storeFrom(const QObject *from);
    void editExpression(QLineEdit *line, const QString &title);
    void apply(ReportElement &e, const QObject *from);
    void showExample();
    void checkExpression();
    void chooseImage();
    void chooseColor();
    void showColor(const QColor &color);

    QList<ReportElement *> m_elements;
    bool m_loading = false;
    QLabel *m_kind;
    QDoubleSpinBox *m_x, *m_y, *m_width, *m_height;
    QLineEdit *m_text;
    QComboBox *m_view;
    QLineEdit *m_column;
    QLineEdit *m_expression;
    QLabel *m_expressionCheck;
    QComboBox *m_symbology;
    QCheckBox *m_showText;
    QComboBox *m_format;
    QLineEdit *m_pattern;
    QLabel *m_example;
    QLineEdit *m_visibleWhen;
    QFontComboBox *m_family;
    QDoubleSpinBox *m_pointSize;
    QCheckBox *m_bold, *m_italic, *m_wordWrap, *m_stretch;
    QComboBox *m_align;
    QWidget *m_bordersRow;
    std::array<std::pair<ReportElement::Side, QCheckBox *>, 4> m_borders;
    QDoubleSpinBox *m_pen;
    QPushButton *m_colorButton;
    QColor m_color;
    QPushButton *m_image;
    QFormLayout *m_form;
    QAction *m_editExpression;
    QAction *m_editVisibleWhen;
    std::function<DesignerExpressionSources()> m_sources;
    std::function<const TemplateCheck::Names *()> m_names;
    EditorRunner m_runEditor;
};
