/*
 * Edits a PageSetup held by pointer: load copies the page into the combo boxes and spin boxes, and
 * store writes back only the control that sent the signal, then reloads and emits changed. The
 * m_loading flag keeps load's own setValue and setCurrentIndex calls from re-entering store. The
 * paper list holds the named papers, then three roll entries and a custom one; the roll entries
 * map to paper "Roll" and the custom one to "Custom", whose sizes come from the spin boxes, while
 * named papers take theirs from PageSetup::namedPaperSizeMm.
 */
#include "DesignerPagePanel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace {
const QString Roll80 = QStringLiteral("Bobina 80 mm");
const QString Roll58 = QStringLiteral("Bobina 58 mm");
const QString RollOther = QStringLiteral("Bobina (outra largura)");
const QString Custom = QStringLiteral("Personalizado");

// A box from 0 to max millimetres with two decimals; setValue clamps, so a 2500 mm width would
// show as 2000.
QDoubleSpinBox *millimetres(double max)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(0, max);
    box->setDecimals(2);
    box->setSuffix(QStringLiteral(" mm"));
    return box;
}
}

DesignerPagePanel::DesignerPagePanel(QWidget *parent) : QWidget(parent)
{
    m_paper = new QComboBox;
    m_paper->addItems(PageSetup::paperNames());
    m_paper->addItems({Roll80, Roll58, RollOther, Custom});
    m_orientation = new QComboBox;
    m_orientation->addItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    m_width = millimetres(2000);
    m_height = millimetres(5000);
    m_left = millimetres(100);
    m_top = millimetres(100);
    m_right = millimetres(100);
    m_bottom = millimetres(100);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Papel"), m_paper);
    form->addRow(QStringLiteral("Orientação"), m_orientation);
    form->addRow(QStringLiteral("Largura"), m_width);
    form->addRow(QStringLiteral("Altura"), m_height);
    form->addRow(QStringLiteral("Margem esquerda"), m_left);
    form->addRow(QStringLiteral("Margem superior"), m_top);
    form->addRow(QStringLiteral("Margem direita"), m_right);
    form->addRow(QStringLiteral("Margem inferior"), m_bottom);

    connect(m_paper, &QComboBox::currentIndexChanged, this, &DesignerPagePanel::store);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &DesignerPagePanel::store);
    for (QDoubleSpinBox *box : {m_width, m_height, m_left, m_top, m_right, m_bottom})
        connect(box, &QDoubleSpinBox::valueChanged, this, &DesignerPagePanel::store);
    // Stays disabled until setPage gives it a page.
    setEnabled(false);
}

void DesignerPagePanel::setPage(PageSetup *page)
{
    m_page = page;
    load();
}

// Changing the index fires currentIndexChanged and so store, as a user's choice would; false when
// the text is not in the list.
bool DesignerPagePanel::choosePaper(const QString &entry)
{
    const int index = m_paper->findText(entry);
    if (index >= 0)
        m_paper->setCurrentIndex(index);
    return index >= 0;
}

void DesignerPagePanel::load()
{
    m_loading = true;
    // Without a page the defaults of PageSetup are shown in a disabled panel.
    setEnabled(m_page != nullptr);
    const PageSetup page = m_page ? *m_page : PageSetup();
    QString entry = page.paper;
    // A roll of 80 mm shows "Bobina 80 mm", one of 72 mm shows "Bobina (outra largura)".
    if (page.isRoll())
        entry = qFuzzyCompare(page.widthMm, 80.0) ? Roll80 : qFuzzyCompare(page.widthMm, 58.0) ? Roll58 : RollOther;
    else if (page.paper == QLatin1String("Custom"))
        entry = Custom;
    // A paper name not in the list falls back to the first entry (findText gives -1).
    m_paper->setCurrentIndex(qMax(0, m_paper->findText(entry)));
    m_orientation->setCurrentIndex(page.orientation == PageSetup::Orientation::Landscape ? 1 : 0);
    const QSizeF size = page.isRoll() || page.paper == QLatin1String("Custom")
                            ? QSizeF(page.widthMm, page.heightMm)
                            : PageSetup::namedPaperSizeMm(page.paper);
    m_width->setValue(size.width());
    m_height->setValue(size.height());
    m_left->setValue(page.marginsMm.left());
    m_top->setValue(page.marginsMm.top());
    m_right->setValue(page.marginsMm.right());
    m_bottom->setValue(page.marginsMm.bottom());
    const bool custom = entry == Custom;
    // Width is editable only for custom paper or a roll of another width, height only for custom
    // paper, orientation never for rolls.
    m_width->setEnabled(custom || entry == RollOther);
    m_height->setEnabled(custom);
    m_orientation->setEnabled(!page.isRoll());
    m_loading = false;
}

void DesignerPagePanel::store()
{
    if (m_loading || !m_page)
        return;
    PageSetup &page = *m_page;
    const QString entry = m_paper->currentText();
    // sender() tells which control changed, so only that value is written; any margin box rewrites
    // all four margins.
    if (sender() == m_paper) {
        if (entry == Roll80 || entry == Roll58) {
            page.paper = QStringLiteral("Roll");
            page.widthMm = entry == Roll80 ? 80 : 58;
            page.orientation = PageSetup::Orientation::Portrait;
        } else if (entry == RollOther) {
            page.paper = QStringLiteral("Roll");
            page.orientation = PageSetup::Orientation::Portrait;
        } else if (entry == Custom) {
            page.paper = QStringLiteral("Custom");
        } else {
            page.paper = entry;
        }
    } else if (sender() == m_orientation) {
        page.orientation = m_orientation->currentIndex() == 1 ? PageSetup::Orientation::Landscape
                                                              : PageSetup::Orientation::Portrait;
    } else if (sender() == m_width) {
        page.widthMm = m_width->value();
    } else if (sender() == m_height) {
        page.heightMm = m_height->value();
    } else {
        page.marginsMm = QMarginsF(m_left->value(), m_top->value(), m_right->value(), m_bottom->value());
    }
    // Reloading syncs the enabled boxes and the shown size with the new paper, under m_loading so
    // it does not recurse.
    load();
    emit changed();
}
