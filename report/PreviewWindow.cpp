/*
 * Shows one rendered document as a scrolling column of page images. The constructor draws every
 * page up front, at a width taken from 96 dots per inch, into a QLabel. pageImage does the drawing
 * and derives the height from the same dots per millimetre, so pages keep their proportions.
 */
#include "PreviewWindow.h"

#include "DocumentPainter.h"

#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr double screenDotsPerMm = 96 / 25.4;
}

PreviewWindow::PreviewWindow(RenderedDocument doc, const QString &document, QWidget *parent)
    : QWidget(parent, Qt::Window), m_doc(std::move(doc))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Visualizar - %1").arg(document));
    setWindowModality(Qt::NonModal);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);
    auto *content = new QWidget;
    m_pages = new QVBoxLayout(content);
    m_pages->setAlignment(Qt::AlignHCenter);
    m_pages->setSpacing(12);
    // E.g. an 80 mm wide page gives 80 × 96 / 25.4 ≈ 302 pixels; qMax keeps a zero width at 1.
    const int width = qMax(1, qRound(m_doc.pageSizeMm.width() * screenDotsPerMm));
    for (int i = 0; i < pageCount(); ++i) {
        auto *label = new QLabel;
        label->setPixmap(QPixmap::fromImage(pageImage(m_doc, i, width)));
        m_pages->addWidget(label);
    }
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QImage PreviewWindow::pageImage(const RenderedDocument &doc, int page, int widthPx)
{
    const double dotsPerMm = widthPx / qMax(1.0, doc.pageSizeMm.width());
    // A page height of 0 still gives an image one pixel high.
    QImage image(widthPx, qMax(1, qRound(doc.pageSizeMm.height() * dotsPerMm)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    DocumentPainter::paintPage(painter, doc.pages.at(page), dotsPerMm);
    return image;
}
