/*
 * Edits the properties of the selected report elements through a form of editors, one row per
 * property. setElements stores the element pointers and repopulates the view names, then load
 * copies the first element's values into every editor and hides the rows that offers() rejects for
 * the selection. Each editor's change signal reaches store, which passes its sender to storeFrom;
 * storeFrom writes only that one property into every selected element through apply, refreshes the
 * format example and expression check, and emits changed(). The shared m_loading flag stops writes
 * while editors are being filled. The colour picker, image chooser and expression editor feed the
 * same apply or load paths.
 */
#include "DesignerPropertyPanel.h"

#include "DesignerExpressionEditor.h"
#include "DesignerFormats.h"
#include "report/Barcode.h"
#include "report/Expression.h"

#include "util/Clock.h"
#include "util/UserDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {
// "fx" on the expression fields: opens the editor with the pickers.
QIcon editorIcon()
{
    // The pixmap starts transparent so only the drawn glyphs show; a fresh icon is built for each
    // of the two line-edit actions.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = painter.font();
    font.setPixelSize(20);
    font.setItalic(true);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x30, 0x50, 0x90));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("fx"));
    return QIcon(pixmap);
}

// Spin box for a length in millimetres with one decimal and half-millimetre steps; the pen box
// later lowers max to 10 and overrides the decimals and step.
QDoubleSpinBox *millimetres(double max = 1000)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(0, max);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}

// Caption for the kind row when exactly one element is selected; the final empty return covers a
// Kind value that no case matches.
QString kindText(ReportElement::Kind kind)
{
    switch (kind) {
    case ReportElement::Kind::Label: return QStringLiteral("Texto");
    case ReportElement::Kind::Field: return QStringLiteral("Campo");
    case ReportElement::Kind::Expression: return QStringLiteral("Expressão");
    case ReportElement::Kind::Line: return QStringLiteral("Linha");
    case ReportElement::Kind::Rectangle: return QStringLiteral("Retângulo");
    case ReportElement::Kind::Image: return QStringLiteral("Imagem");
    case ReportElement::Kind::Barcode: return QStringLiteral("Código de barras");
    }
    return {};
}

// Fixes the order of the symbology combo's items; load matches an element's symbology against the
// items' data, not their positions.
const Barcode::Symbology symbologies[] = {Barcode::Symbology::Code128, Barcode::Symbology::Ean13,
                                          Barcode::Symbology::Code39, Barcode::Symbology::Qr,
                                          Barcode::Symbology::DataMatrix};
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
    m_expressionCheck = new QLabel;
    m_expressionCheck->setWordWrap(true);
    m_symbology = new QComboBox;
    // Each item carries Barcode::name as its data; apply stores that name in e.symbology, and load
    // finds it again with findData.
    for (Barcode::Symbology s : symbologies)
        m_symbology->addItem(Barcode::caption(s), Barcode::name(s));
    m_showText = new QCheckBox(QStringLiteral("Texto legível abaixo"));
    m_format = new QComboBox;
    // Items follow DesignerFormats::choices() order, so a combo index equals a choice index; load
    // uses indexOf and apply uses choices().at(currentIndex) on that basis.
    for (const DesignerFormats::Choice &choice : DesignerFormats::choices())
        m_format->addItem(choice.caption);
    m_pattern = new QLineEdit;
    m_pattern->setPlaceholderText(QStringLiteral("dd/MM/yyyy HH:mm ou #.##0,000"));
    m_pattern->setToolTip(QStringLiteral("Datas: dd MM yyyy HH mm ss. Números: 0 dígito sempre escrito, # dígito se "
                                         "preciso, . separa os milhares, , as casas decimais."));
    m_example = new QLabel;
    m_example->setWordWrap(true);
    m_visibleWhen = new QLineEdit;
    m_visibleWhen->setPlaceholderText(QStringLiteral("sempre"));
    // The actions sit inside the line edits; the lambdas tell editExpression which line edit to
    // fill and which dialog title to use.
    m_editExpression = m_expression->addAction(editorIcon(), QLineEdit::TrailingPosition);
    m_editVisibleWhen = m_visibleWhen->addAction(editorIcon(), QLineEdit::TrailingPosition);
    for (QAction *action : {m_editExpression, m_editVisibleWhen})
        action->setToolTip(QStringLiteral("Editor de expressão: campos, parâmetros e funções"));
    connect(m_editExpression, &QAction::triggered, this,
            [this] { editExpression(m_expression, QStringLiteral("Expressão do elemento")); });
    connect(m_editVisibleWhen, &QAction::triggered, this,
            [this] { editExpression(m_visibleWhen, QStringLiteral("Visível se")); });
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
    // Four side/box pairs; this order sets the boxes' order in the row and the order in which load
    // and apply walk them.
    m_borders = {{{Side::Left, new QCheckBox(QStringLiteral("Esquerda"))},
                  {Side::Top, new QCheckBox(QStringLiteral("Topo"))},
                  {Side::Right, new QCheckBox(QStringLiteral("Direita"))},
                  {Side::Bottom, new QCheckBox(QStringLiteral("Base"))}}};
    m_bordersRow = new QWidget;
    auto *bordersLayout = new QHBoxLayout(m_bordersRow);
    bordersLayout->setContentsMargins(0, 0, 0, 0);
    for (const auto &[side, box] : m_borders)
        bordersLayout->addWidget(box);
    // Pen width allows 0 to 10 mm in 0.1 steps with two decimals, so a value such as 0.25 mm can
    // be entered.
    m_pen = millimetres(10);
    m_pen->setDecimals(2);
    m_pen->setSingleStep(0.1);
    m_colorButton = new QPushButton;
    m_colorButton->setToolTip(QStringLiteral("Escolher a cor"));
    m_image = new QPushButton(QStringLiteral("Escolher imagem..."));

    // load later shows or hides rows by their field widget, so each widget it passes to
    // setRowVisible has to be added here.
    m_form = new QFormLayout(this);
    m_form->addRow(QStringLiteral("Tipo"), m_kind);
    m_form->addRow(QStringLiteral("Esquerda"), m_x);
    m_form->addRow(QStringLiteral("Topo"), m_y);
    m_form->addRow(QStringLiteral("Largura"), m_width);
    m_form->addRow(QStringLiteral("Altura"), m_height);
    m_form->addRow(QStringLiteral("Texto"), m_text);
    m_form->addRow(QStringLiteral("Código"), m_symbology);
    m_form->addRow(QStringLiteral("Dados"), m_view);
    m_form->addRow(QStringLiteral("Campo"), m_column);
    m_form->addRow(QStringLiteral("Expressão"), m_expression);
    m_form->addRow(QString(), m_expressionCheck);
    m_form->addRow(QString(), m_showText);
    m_form->addRow(QStringLiteral("Formato"), m_format);
    m_form->addRow(QStringLiteral("Padrão"), m_pattern);
    m_form->addRow(QString(), m_example);
    m_form->addRow(QStringLiteral("Visível se"), m_visibleWhen);
    m_form->addRow(QStringLiteral("Fonte"), m_family);
    m_form->addRow(QStringLiteral("Tamanho"), m_pointSize);
    m_form->addRow(QString(), m_bold);
    m_form->addRow(QString(), m_italic);
    m_form->addRow(QStringLiteral("Alinhamento"), m_align);
    m_form->addRow(QString(), m_wordWrap);
    m_form->addRow(QStringLiteral("Bordas"), m_bordersRow);
    m_form->addRow(QStringLiteral("Traço"), m_pen);
    m_form->addRow(QStringLiteral("Cor"), m_colorButton);
    m_form->addRow(QString(), m_image);
    m_form->addRow(QString(), m_stretch);

    // Every editor funnels into store, which uses sender() to tell which property changed; the
    // line edits use textEdited, which setText in load does not emit, while m_loading blocks the
    // other signals during load.
    for (QDoubleSpinBox *box : {m_x, m_y, m_width, m_height, m_pointSize, m_pen})
        connect(box, &QDoubleSpinBox::valueChanged, this, &DesignerPropertyPanel::store);
    for (QLineEdit *line : {m_text, m_column, m_expression, m_visibleWhen, m_pattern})
        connect(line, &QLineEdit::textEdited, this, &DesignerPropertyPanel::store);
    // The editable view combo reports both picks and typing through currentTextChanged, which also
    // fires when setElements clears and refills it.
    connect(m_view, &QComboBox::currentTextChanged, this, &DesignerPropertyPanel::store);
    for (QComboBox *combo : {m_align, m_format, m_symbology})
        connect(combo, &QComboBox::currentIndexChanged, this, &DesignerPropertyPanel::store);
    connect(m_family, &QFontComboBox::currentFontChanged, this, &DesignerPropertyPanel::store);
    for (QCheckBox *box : {m_bold, m_italic, m_wordWrap, m_stretch, m_showText})
        connect(box, &QCheckBox::toggled, this, &DesignerPropertyPanel::store);
    for (const auto &[side, box] : m_borders)
        connect(box, &QCheckBox::toggled, this, &DesignerPropertyPanel::store);
    connect(m_image, &QPushButton::clicked, this, &DesignerPropertyPanel::chooseImage);
    connect(m_colorButton, &QPushButton::clicked, this, &DesignerPropertyPanel::chooseColor);
    // Starts with no selection: load disables the panel and leaves every row visible.
    setElement(nullptr, {});
}

// Linear search over the four pairs; nullptr only for a side that has no box.
QCheckBox *DesignerPropertyPanel::borderBox(ReportElement::Side side) const
{
    for (const auto &[s, box] : m_borders)
        if (s == side)
            return box;
    return nullptr;
}

void DesignerPropertyPanel::setElement(ReportElement *element, const QStringList &viewNames)
{
    // A null element becomes an empty list, meaning nothing is selected.
    setElements(element ? QList<ReportElement *>{element} : QList<ReportElement *>(), viewNames);
}

void DesignerPropertyPanel::setElements(const QList<ReportElement *> &elements, const QStringList &viewNames)
{
    m_elements = elements;
    // clear() and addItems emit currentTextChanged; without the flag the empty or first view name
    // would be written into the newly set elements before load shows their own view.
    m_loading = true;
    m_view->clear();
    m_view->addItems(viewNames);
    m_loading = false;
    load();
}

bool DesignerPropertyPanel::offers(QWidget *editor) const
{
    // With nothing selected no row is offered; load still shows every row, only disabled.
    if (m_elements.isEmpty())
        return false;
    using K = ReportElement::Kind;
    // Width and height stay offered with several elements, so editing them gives every selected
    // element the same size, while x and y stay per element.
    const bool several = m_elements.size() > 1;
    // What belongs to one element alone (its place, its data) is edited
    // one element at a time.
    if (several && (editor == m_x || editor == m_y || editor == m_text || editor == m_view || editor == m_column
                    || editor == m_expression || editor == m_expressionCheck || editor == m_image))
        return false;
    // Decides one editor for one element; editors not tested below, such as the size, "visible if"
    // and colour rows, are offered to every kind.
    const auto offeredFor = [&](const ReportElement &e) {
        const bool barcode = e.kind == K::Barcode;
        const bool formatted = e.kind == K::Field || e.kind == K::Expression || barcode;
        if (editor == m_text)
            return e.kind == K::Label;
        if (editor == m_view || editor == m_column)
            return e.kind == K::Field || e.kind == K::Image || barcode;
        if (editor == m_expression || editor == m_expressionCheck)
            return e.kind == K::Expression || barcode;
        if (editor == m_symbology || editor == m_showText)
            return barcode;
        if (editor == m_format || editor == m_example)
            return formatted;
        // The pattern row appears only when the element's format string is not one of the named
        // choices, that is when indexOf yields the custom index.
        if (editor == m_pattern)
            return formatted && DesignerFormats::indexOf(e.format) == DesignerFormats::customIndex();
        if (editor == m_family || editor == m_pointSize || editor == m_bold || editor == m_italic)
            return e.usesFont();
        if (editor == m_align || editor == m_wordWrap)
            return e.isText();
        if (editor == m_bordersRow)
            return e.drawsBorders();
        if (editor == m_pen) // lines, rectangles and the borders of the others
            return e.kind == K::Line || e.kind == K::Rectangle || e.drawsBorders();
        if (editor == m_image || editor == m_stretch)
            return e.kind == K::Image;
        return true;
    };
    // A row is offered only if every selected element accepts it; for a label plus a field, the
    // format row is hidden because the label is not formatted.
    return std::all_of(m_elements.cbegin(), m_elements.cend(), [&](const ReportElement *e) { return offeredFor(*e); });
}

void DesignerPropertyPanel::load()
{
    // The setters below emit the connected signals; m_loading makes storeFrom ignore them so
    // loading never writes back into the elements.
    m_loading = true;
    setEnabled(!m_elements.isEmpty());
    // A copy of the first element, or a default element when none is selected, so the editors
    // always receive some value.
    const ReportElement e = m_elements.isEmpty() ? ReportElement() : *m_elements.first();
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_x, m_y, m_width, m_height, m_text, m_symbology, m_view, m_column, m_expression, m_expressionCheck,
             m_showText, m_format,
             m_pattern, m_example, m_visibleWhen, m_family, m_pointSize, m_bold, m_italic, m_align, m_wordWrap,
             m_bordersRow, m_pen, m_colorButton, m_image, m_stretch})
        m_form->setRowVisible(w, m_elements.isEmpty() || offers(w));

    if (m_elements.isEmpty())
        m_kind->setText(QStringLiteral("(nenhum elemento escolhido)"));
    else if (m_elements.size() > 1)
        m_kind->setText(QStringLiteral("%1 elementos (o que têm em comum)").arg(m_elements.size()));
    else
        m_kind->setText(kindText(e.kind));
    // The spin boxes clamp to their range; a clamped value is only shown, since apply writes a
    // property only when its own editor is edited.
    m_x->setValue(e.rectMm.x());
    m_y->setValue(e.rectMm.y());
    m_width->setValue(e.rectMm.width());
    m_height->setValue(e.rectMm.height());
    m_text->setText(e.text);
    m_view->setCurrentText(e.dataView);
    m_column->setText(e.column);
    m_expression->setText(e.expression);
    // findData gives -1 for a symbology name not in the list, such as an empty one on non-barcode
    // elements; qMax turns that into the first item.
    m_symbology->setCurrentIndex(qMax(0, m_symbology->findData(e.symbology)));
    m_showText->setChecked(e.showText);
    const int format = DesignerFormats::indexOf(e.format);
    m_format->setCurrentIndex(format);
    // The pattern field shows the element's format only for the custom choice and stays empty for
    // a named one.
    m_pattern->setText(format == DesignerFormats::customIndex() ? e.format : QString());
    m_visibleWhen->setText(e.visibleWhen);
    // The combo may show another family when this one is not available; the element keeps its own
    // family unless this combo is edited.
    m_family->setCurrentFont(QFont(e.font.family));
    m_pointSize->setValue(e.font.pointSize);
    // A weight of 600 or more counts as bold; apply writes the standard 700 for bold and 400 for
    // normal.
    m_bold->setChecked(e.font.weight >= 600);
    m_italic->setChecked(e.font.italic);
    // Align values serve directly as indexes into the three alignment items added in the
    // constructor.
    m_align->setCurrentIndex(int(e.align));
    m_wordWrap->setChecked(e.wordWrap);
    m_stretch->setChecked(e.stretch);
    for (const auto &[side, box] : m_borders)
        box->setChecked(e.borders.testFlag(side));
    m_pen->setValue(e.penWidthMm);
    // Also updates m_color, which apply copies into elements on a colour edit.
    showColor(e.color);
    showExample();
    checkExpression();
    m_loading = false;
}

void DesignerPropertyPanel::showExample()
{
    const ReportElement *e = element();
    QString text;
    // The example formats the current clock time with the first element's format; a false result
    // shows the text in red.
    const bool ok = DesignerFormats::example(e ? e->format : QString(), Clock::current().now(), &text);
    m_example->setText(text);
    m_example->setStyleSheet(ok ? QString() : QStringLiteral("color: #c00000"));
}

void DesignerPropertyPanel::checkExpression()
{
    // The report's own parser, so that what it accepts here prints; then
    // the names against the report's views and parameters.
    Expression parsed;
    QString error;
    // With no names provider, or one returning null, only the syntax is checked.
    const TemplateCheck::Names *names = m_names ? m_names() : nullptr;
    QStringList unknown;
    // A blank expression just clears the message.
    if (m_expression->text().trimmed().isEmpty()) {
        m_expressionCheck->clear();
    } else if (!Expression::parse(m_expression->text(), &parsed, &error)) {
        m_expressionCheck->setText(error);
        m_expressionCheck->setStyleSheet(QStringLiteral("color: #c00000"));
    } else if (names && !(unknown = TemplateCheck::unknownNames(parsed, *names)).isEmpty()) {
        for (QString &why : unknown)
            why = why.at(0).toUpper() + why.mid(1);
        m_expressionCheck->setText(unknown.join(u'\n'));
        m_expressionCheck->setStyleSheet(QStringLiteral("color: #c00000"));
    } else {
        m_expressionCheck->setText(QStringLiteral("Expressão válida"));
        m_expressionCheck->setStyleSheet(QStringLiteral("color: #006000"));
    }
}

void DesignerPropertyPanel::showColor(const QColor &color)
{
    // m_color holds the colour shown, used by apply and as the dialog's starting colour.
    m_color = color;
    QPixmap swatch(16, 16);
    swatch.fill(color);
    m_colorButton->setIcon(QIcon(swatch));
    // The button reads the colour's hex name in capitals, e.g. pure red shows "#FF0000".
    m_colorButton->setText(color.name().toUpper());
}

void DesignerPropertyPanel::editExpression(QLineEdit *line, const QString &title)
{
    if (m_elements.isEmpty())
        return;
    // The sources are fetched each time the editor opens; default sources are used when none were
    // set.
    DesignerExpressionEditor editor(title, line->text(), m_sources ? m_sources() : DesignerExpressionSources(), this);
    // m_runEditor, when set, replaces the modal exec.
    const bool confirmed = m_runEditor ? m_runEditor(editor) : editor.exec() == QDialog::Accepted;
    // Cancelling or confirming unchanged text writes nothing and emits no changed().
    if (!confirmed || editor.text() == line->text())
        return;
    // setText does not emit textEdited, so the store is called directly with the line edit as the
    // origin.
    line->setText(editor.text());
    storeFrom(line);
}

// sender() names the editor whose signal arrived; a call that did not come from a signal gets no
// sender and matches no property in apply.
void DesignerPropertyPanel::store() { storeFrom(sender()); }

void DesignerPropertyPanel::storeFrom(const QObject *from)
{
    if (m_loading || m_elements.isEmpty())
        return;
    // Choosing the custom format only shows and focuses the empty pattern and returns, so the
    // elements keep their old format until a pattern is typed; any other choice hides the pattern
    // row and writes that choice's format.
    if (from == m_format) {
        // Choosing "Personalizado" opens the pattern, which starts empty
        // until something is typed into it.
        const bool custom = m_format->currentIndex() == DesignerFormats::customIndex();
        m_form->setRowVisible(m_pattern, custom);
        if (custom) {
            m_pattern->setFocus();
            return;
        }
    }
    // The same edited property goes into every selected element.
    for (ReportElement *e : std::as_const(m_elements))
        apply(*e, from);
    // The example is refreshed after every edit, not only format edits.
    showExample();
    if (from == m_expression)
        checkExpression();
    emit changed();
}

void DesignerPropertyPanel::apply(ReportElement &e, const QObject *from)
{
    // Only the property whose editor changed is written, so that what an
    // editor cannot show exactly (a font not installed here, a position
    // finer than its step, another element's value) is not rewritten.
    if (from == m_x || from == m_y || from == m_width || from == m_height) {
        // moveLeft and moveTop keep the size while setWidth and setHeight keep the top-left
        // corner; a rect at (10, 20) sized 50 by 8 moved to x 15 becomes (15, 20) sized 50 by 8.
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
    } else if (from == m_symbology) {
        e.symbology = m_symbology->currentData().toString();
    } else if (from == m_showText) {
        e.showText = m_showText->isChecked();
    } else if (from == m_format) {
        // Relies on the combo's items being in choices() order.
        e.format = DesignerFormats::choices().at(m_format->currentIndex()).format;
    } else if (from == m_pattern) {
        e.format = m_pattern->text();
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
    } else if (from == m_colorButton) {
        // Uses m_color, which showColor updates before apply is called.
        e.color = m_color;
    }
}

void DesignerPropertyPanel::chooseColor()
{
    // The dialog returns an invalid colour when cancelled, and that leaves everything unchanged.
    const QColor color = QColorDialog::getColor(m_color, this, QStringLiteral("Cor"));
    if (color.isValid())
        setColor(color);
}

void DesignerPropertyPanel::setColor(const QColor &color)
{
    // Also callable directly; does nothing without a selection or with an invalid colour.
    if (m_elements.isEmpty() || !color.isValid())
        return;
    showColor(color);
    // Applies with the colour button as the origin, bypassing storeFrom, so the example and
    // expression check are not refreshed.
    for (ReportElement *e : std::as_const(m_elements))
        apply(*e, m_colorButton);
    emit changed();
}

void DesignerPropertyPanel::chooseImage()
{
    // The image row is offered only for a single element, and this repeats that rule.
    if (m_elements.size() != 1)
        return;
    // A cancelled dialog gives an empty path; a file that cannot be opened also returns without a
    // message.
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Imagem"), QString(),
                                                      QStringLiteral("Imagens (*.png *.jpg *.jpeg *.bmp)"));
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Only a file that opens but does not decode as an image produces the warning.
    if (!setImageData(file.readAll()))
        UserDialogs::current().message(QStringLiteral("O arquivo não é uma imagem que se possa ler."),
                                       QStringLiteral("Imagem"), DialogIcon::Warning);
}

bool DesignerPropertyPanel::setImageData(const QByteArray &bytes)
{
    // Decoding only validates the bytes and supplies the proportions; the element stores the raw
    // encoded bytes.
    const QImage image = QImage::fromData(bytes);
    ReportElement *e = element();
    // element() is the first selected element and may be null.
    if (!e || image.isNull())
        return false;
    e->imageData = bytes;
    e->column.clear();
    // Height follows the picture's aspect at the present width, rounded to 0.1 mm; width 40 mm
    // with a 300 by 200 image gives 26.67, stored as 26.7. A zero width or a stretched image keeps
    // its height.
    if (e->rectMm.width() > 0 && !e->stretch)
        e->rectMm.setHeight(std::round(e->rectMm.width() * image.height() / image.width() * 10.0) / 10.0);
    // Reloads the editors so the new height shows, then announces the change.
    load();
    emit changed();
    return true;
}
