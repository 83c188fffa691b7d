#include "PreviewWindow.h"

#include "report/DocumentPainter.h"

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

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);
    auto *content = new QWidget;
    auto *pages = new QVBoxLayout(content);
    pages->setAlignment(Qt::AlignHCenter);
    pages->setSpacing(12);
    for (int i = 0; i < pageCount(); ++i) {
        auto *label = new QLabel;
        m_pages.append(label);
        pages->addWidget(label);
    }
    m_scroll->setWidget(content);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    showPagesAt(qRound(m_doc.pageSizeMm.width() * screenDotsPerMm));
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int natural = qRound(m_doc.pageSizeMm.width() * screenDotsPerMm);
    const int available = m_scroll->viewport()->width() - 40;
    showPagesAt(qBound(natural / 2, available, natural * 5 / 2));
}

void PreviewWindow::showPagesAt(int widthPx)
{
    widthPx = qMax(1, widthPx);
    // Drawing the pages again is only worth it for a visible change.
    if (qAbs(widthPx - m_pageWidthPx) < 8)
        return;
    m_pageWidthPx = widthPx;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setPixmap(QPixmap::fromImage(pageImage(m_doc, i, widthPx)));
}

QImage PreviewWindow::pageImage(const RenderedDocument &doc, int page, int widthPx)
{
    const double dotsPerMm = widthPx / qMax(1.0, doc.pageSizeMm.width());
    QImage image(widthPx, qMax(1, qRound(doc.pageSizeMm.height() * dotsPerMm)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    image.fill(Qt::white);
    QPainter painter(&image);
    DocumentPainter::paintPage(painter, doc.pages.at(page), dotsPerMm);
    // Text cut at its box's edge gets a red frame here, on screen only.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(220, 0, 0), qMax(1.0, dotsPerMm * 0.3)));
    painter.setBrush(Qt::NoBrush);
    for (const RenderedItem &item : doc.pages.at(page).items)
        if (item.cut) {
            const QRectF r = item.rectMm;
            painter.drawRect(QRectF(r.x() * dotsPerMm, r.y() * dotsPerMm, r.width() * dotsPerMm, r.height() * dotsPerMm));
        }
    return image;
}
