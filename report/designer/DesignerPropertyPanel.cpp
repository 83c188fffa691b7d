#include "DesignerPropertyPanel.h"

#include "util/UserDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
QDoubleSpinBox *millimetres(double max = 1000)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

QString kindText(ReportElement::Kind kind)
{
    switch (kind) {
    case ReportElement::Kind::Label: return QStringLiteral("Texto");
    case ReportElement::Kind::Field: return QStringLiteral("Campo");
    case ReportElement::Kind::Expression: return QStringLiteral("Expressão");
    case ReportElement::Kind::Line: return QStringLiteral("Linha");
    case ReportElement::Kind::Rectangle: return QStringLiteral("Retângulo");
    case ReportElement::Kind::Image: return QStringLiteral("Imagem");
    }
    return {};
}
}

DesignerPropertyPanel::DesignerPropertyPanel(QWidget *parent) : QWidget(parent)
{
    m_kind = new QLabel;
    m_x = millimetres();
    m_y = millimetres();
    m_width = millimetres();
    m_height = millimetres();
    m_text = new QLineEdit;
    m_view = new QComboBox;
    m_view->setEditable(true);
    m_column = new QLineEdit;
    m_expression = new QLineEdit;
    m_format = new QComboBox;
    m_format->setEditable(true);
    m_format->addItems({QString(), QStringLiteral("integer"), QStringLiteral("quantity"), QStringLiteral("money"),
                        QStringLiteral("number"), QStringLiteral("number:2"), QStringLiteral("date"),
                        QStringLiteral("datetime"), QStringLiteral("time")});
    m_visibleWhen = new QLineEdit;
    m_family = new QFontComboBox;
    m_pointSize = new QDoubleSpinBox;
    m_pointSize->setRange(4, 96);
    m_pointSize->setDecimals(1);
    m_bold = new QCheckBox(QStringLiteral("Negrito"));
    m_italic = new QCheckBox(QStringLiteral("Itálico"));
    m_wordWrap = new QCheckBox(QStringLiteral("Quebrar linhas"));
    m_stretch = new QCheckBox(QStringLiteral("Esticar a imagem"));
    m_stretch->setToolTip(QStringLiteral("Preenche a caixa toda; sem isto a imagem mantém as proporções"));
    m_align = new QComboBox;
    m_align->addItems({QStringLiteral("Esquerda"), QStringLiteral("Centro"), QStringLiteral("Direita")});
    using Side = ReportElement::Side;
    m_borders = {{{Side::Left, new QCheckBox(QStringLiteral("Esquerda"))},
                  {Side::Top, new QCheckBox(QStringLiteral("Topo"))},
                  {Side::Right, new QCheckBox(QStringLiteral("Direita"))},
                  {Side::Bottom, new QCheckBox(QStringLiteral("Base"))}}};
    m_bordersRow = new QWidget;
    auto *bordersLayout = new QHBoxLayout(m_bordersRow);
    bordersLayout->setContentsMargins(0, 0, 0, 0);
    for (const auto &[side, box] : m_borders)
        bordersLayout->addWidget(box);
    m_pen = millimetres(10);
    m_pen->setDecimals(2);
    m_pen->setSingleStep(0.1);
    m_color = new QLineEdit;
    m_color->setPlaceholderText(QStringLiteral("#000000"));
    m_image = new QPushButton(QStringLiteral("Escolher imagem..."));

    m_form = new QFormLayout(this);
    m_form->addRow(QStringLiteral("Tipo"), m_kind);
    m_form->addRow(QStringLiteral("Esquerda"), m_x);
    m_form->addRow(QStringLiteral("Topo"), m_y);
    m_form->addRow(QStringLiteral("Largura"), m_width);
    m_form->addRow(QStringLiteral("Altura"), m_height);
    m_form->addRow(QStringLiteral("Texto"), m_text);
    m_form->addRow(QStringLiteral("Dados"), m_view);
    m_form->addRow(QStringLiteral("Campo"), m_column);
    m_form->addRow(QStringLiteral("Expressão"), m_expression);
    m_form->addRow(QStringLiteral("Formato"), m_format);
    m_form->addRow(QStringLiteral("Visível se"), m_visibleWhen);
    m_form->addRow(QStringLiteral("Fonte"), m_family);
    m_form->addRow(QStringLiteral("Tamanho"), m_pointSize);
    m_form->addRow(QString(), m_bold);
    m_form->addRow(QString(), m_italic);
    m_form->addRow(QStringLiteral("Alinhamento"), m_align);
    m_form->addRow(QString(), m_wordWrap);
    m_form->addRow(QStringLiteral("Bordas"), m_bordersRow);
    m_form->addRow(QStringLiteral("Traço"), m_pen);
    m_form->addRow(QStringLiteral("Cor"), m_color);
    m_form->addRow(QString(), m_image);
    m_form->addRow(QString(), m_stretch);

    for (QDoubleSpinBox *box : {m_x, m_y, m_width, m_height, m_pointSize, m_pen})
        connect(box, &QDoubleSpinBox::valueChanged, this, &DesignerPropertyPanel::store);
    for (QLineEdit *line : {m_text, m_column, m_expression, m_visibleWhen, m_color})
        connect(line, &QLineEdit::textEdited, this, &DesignerPropertyPanel::store);
    for (QComboBox *combo : {m_view, m_format})
        connect(combo, &QComboBox::currentTextChanged, this, &DesignerPropertyPanel::store);
    connect(m_align, &QComboBox::currentIndexChanged, this, &DesignerPropertyPanel::store);
    connect(m_family, &QFontComboBox::currentFontChanged, this, &DesignerPropertyPanel::store);
    for (QCheckBox *box : {m_bold, m_italic, m_wordWrap, m_stretch})
        connect(box, &QCheckBox::toggled, this, &DesignerPropertyPanel::store);
    for (const auto &[side, box] : m_borders)
        connect(box, &QCheckBox::toggled, this, &DesignerPropertyPanel::store);
    connect(m_image, &QPushButton::clicked, this, &DesignerPropertyPanel::chooseImage);
    setElement(nullptr, {});
}

QCheckBox *DesignerPropertyPanel::borderBox(ReportElement::Side side) const
{
    for (const auto &[s, box] : m_borders)
        if (s == side)
            return box;
    return nullptr;
}

void DesignerPropertyPanel::setElement(ReportElement *element, const QStringList &viewNames)
{
    m_element = element;
    m_loading = true;
    m_view->clear();
    m_view->addItems(viewNames);
    m_loading = false;
    load();
}

void DesignerPropertyPanel::load()
{
    m_loading = true;
    setEnabled(m_element != nullptr);
    const ReportElement e = m_element ? *m_element : ReportElement();
    using K = ReportElement::Kind;
    const bool text = e.isText();
    const bool fromField = e.kind == K::Field || e.kind == K::Image;
    const auto show = [this](QWidget *w, bool visible) { m_form->setRowVisible(w, visible); };
    show(m_text, e.kind == K::Label);
    show(m_view, fromField);
    show(m_column, fromField);
    show(m_expression, e.kind == K::Expression);
    show(m_format, e.kind == K::Field || e.kind == K::Expression);
    for (QWidget *w : {static_cast<QWidget *>(m_family), static_cast<QWidget *>(m_pointSize), static_cast<QWidget *>(m_bold),
                       static_cast<QWidget *>(m_italic), static_cast<QWidget *>(m_align), static_cast<QWidget *>(m_wordWrap)})
        show(w, text);
    show(m_bordersRow, e.drawsBorders());
    // The pen draws lines, rectangles and the borders of the others.
    show(m_pen, e.kind == K::Line || e.kind == K::Rectangle || e.drawsBorders());
    show(m_image, e.kind == K::Image);
    show(m_stretch, e.kind == K::Image);

    m_kind->setText(m_element ? kindText(e.kind) : QStringLiteral("(nenhum elemento escolhido)"));
    m_x->setValue(e.rectMm.x());
    m_y->setValue(e.rectMm.y());
    m_width->setValue(e.rectMm.width());
    m_height->setValue(e.rectMm.height());
    m_text->setText(e.text);
    m_view->setCurrentText(e.dataView);
    m_column->setText(e.column);
    m_expression->setText(e.expression);
    m_format->setCurrentText(e.format);
    m_visibleWhen->setText(e.visibleWhen);
    m_family->setCurrentFont(QFont(e.font.family));
    m_pointSize->setValue(e.font.pointSize);
    m_bold->setChecked(e.font.weight >= 600);
    m_italic->setChecked(e.font.italic);
    m_align->setCurrentIndex(int(e.align));
    m_wordWrap->setChecked(e.wordWrap);
    m_stretch->setChecked(e.stretch);
    for (const auto &[side, box] : m_borders)
        box->setChecked(e.borders.testFlag(side));
    m_pen->setValue(e.penWidthMm);
    m_color->setText(e.color.name());
    m_loading = false;
}

void DesignerPropertyPanel::store()
{
    if (m_loading || !m_element)
        return;
    // Only the property whose editor changed is written, so that what an
    // editor cannot show exactly (a font not installed here, a position
    // finer than its step) is not rewritten by showing it.
    ReportElement &e = *m_element;
    const QObject *from = sender();
    if (from == m_x || from == m_y || from == m_width || from == m_height) {
        QRectF &r = e.rectMm;
        if (from == m_x)
            r.moveLeft(m_x->value());
        else if (from == m_y)
            r.moveTop(m_y->value());
        else if (from == m_width)
            r.setWidth(m_width->value());
        else
            r.setHeight(m_height->value());
    } else if (from == m_text) {
        e.text = m_text->text();
    } else if (from == m_view) {
        e.dataView = m_view->currentText();
    } else if (from == m_column) {
        e.column = m_column->text();
    } else if (from == m_expression) {
        e.expression = m_expression->text();
    } else if (from == m_format) {
        e.format = m_format->currentText();
    } else if (from == m_visibleWhen) {
        e.visibleWhen = m_visibleWhen->text();
    } else if (from == m_family) {
        e.font.family = m_family->currentFont().family();
    } else if (from == m_pointSize) {
        e.font.pointSize = m_pointSize->value();
    } else if (from == m_bold) {
        e.font.weight = m_bold->isChecked() ? 700 : 400;
    } else if (from == m_italic) {
        e.font.italic = m_italic->isChecked();
    } else if (from == m_align) {
        e.align = ReportElement::Align(m_align->currentIndex());
    } else if (from == m_wordWrap) {
        e.wordWrap = m_wordWrap->isChecked();
    } else if (from == m_stretch) {
        e.stretch = m_stretch->isChecked();
    } else if (auto border = std::find_if(m_borders.cbegin(), m_borders.cend(),
                                          [from](const auto &b) { return b.second == from; });
               border != m_borders.cend()) {
        e.borders.setFlag(border->first, border->second->isChecked());
    } else if (from == m_pen) {
        e.penWidthMm = m_pen->value();
    } else if (from == m_color) {
        const QColor color = QColor::fromString(m_color->text());
        if (!color.isValid())
            return;
        e.color = color;
    }
    emit changed();
}

void DesignerPropertyPanel::chooseImage()
{
    if (!m_element)
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Imagem"), QString(),
                                                      QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    if (!setImageData(file.readAll()))
        UserDialogs::current().message(QStringLiteral("O arquivo não é uma imagem que se possa ler."),
                                       QStringLiteral("Imagem"), DialogIcon::Warning);
}

bool DesignerPropertyPanel::setImageData(const QByteArray &bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (!m_element || image.isNull())
        return false;
    m_element->imageData = bytes;
    m_element->column.clear();
    if (m_element->rectMm.width() > 0 && !m_element->stretch)
        m_element->rectMm.setHeight(std::round(m_element->rectMm.width() * image.height() / image.width() * 10.0) / 10.0);
    load();
    emit changed();
    return true;
}
