/*
 * Emits clicked on a left-button release inside the label, and swaps in a saved hover palette
 * while the mouse is over it.
 */
#include "ClickableLabel.h"

#include <QMouseEvent>

void ClickableLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the label and released elsewhere does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ClickableLabel::setHoverColours(const QColor &background, const QColor &text)
{
    m_hoverColours = true;
    // Starts from the current palette, so only Window and WindowText differ while hovered.
    m_hoverPalette = palette();
    m_hoverPalette.setColor(QPalette::Window, background);
    m_hoverPalette.setColor(QPalette::WindowText, text);
}

void ClickableLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    setHovered(true);
}

void ClickableLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    setHovered(false);
}

void ClickableLabel::setHovered(bool hovered)
{
    // A repeated enter or leave is ignored, so the rest palette is never overwritten by the hover
    // one.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    if (!m_hoverColours)
        return;
    if (hovered) {
        // The rest palette and fill are taken at each hover start, so changes made while resting
        // survive.
        m_restPalette = palette();
        m_restAutoFill = autoFillBackground();
        setAutoFillBackground(true);
        setPalette(m_hoverPalette);
    } else {
        setPalette(m_restPalette);
        setAutoFillBackground(m_restAutoFill);
    }
}
