#pragma once

#include "report/ReportElement.h"

#include <QWidget>

#include <array>
#include <utility>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The properties of the selected element: place and size, its text, field
// or expression, format, font, alignment, borders, pen and colour. Every edit is
// written into the element at once and announced with changed(). The
// element is not owned; the window clears it (setElement(nullptr)) before
// anything could move it in memory.
class DesignerPropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit DesignerPropertyPanel(QWidget *parent = nullptr);

    // Shows an element (nullptr: none) with the names of the template's views.
    void setElement(ReportElement *element, const QStringList &viewNames);
    ReportElement *element() const { return m_element; }
    // The check box that draws one side of the element's border.
    QCheckBox *borderBox(ReportElement::Side side) const;
    QLineEdit *textEdit() const { return m_text; }
    QDoubleSpinBox *pointSizeBox() const { return m_pointSize; }
    // Gives an image element its picture (encoded bytes). Its box takes the
    // picture's proportions at its present width, so that nothing is drawn
    // squeezed; false when the bytes are no image.
    bool setImageData(const QByteArray &bytes);

signals:
    void changed();

private:
    void load();
    void store();
    void chooseImage();

    ReportElement *m_element = nullptr;
    bool m_loading = false;
    QLabel *m_kind;
    QDoubleSpinBox *m_x, *m_y, *m_width, *m_height;
    QLineEdit *m_text;
    QComboBox *m_view;
    QLineEdit *m_column;
    QLineEdit *m_expression;
    QComboBox *m_format;
    QLineEdit *m_visibleWhen;
    QFontComboBox *m_family;
    QDoubleSpinBox *m_pointSize;
    QCheckBox *m_bold, *m_italic, *m_wordWrap, *m_stretch;
    QComboBox *m_align;
    QWidget *m_bordersRow;
    std::array<std::pair<ReportElement::Side, QCheckBox *>, 4> m_borders;
    QDoubleSpinBox *m_pen;
    QLineEdit *m_color;
    QPushButton *m_image;
    QFormLayout *m_form;
};
