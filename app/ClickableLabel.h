#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>

// A picture or caption that acts on a click (the close picture, the
// "Minimizar" strip). Given hover colours, it takes them while the mouse
// is over it, as a button would.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    void setHoverColours(const QColor &background, const QColor &text);
    bool hovered() const { return m_hovered; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHovered(bool hovered);

    bool m_hovered = false;
    bool m_hoverColours = false;
    QPalette m_hoverPalette;
    QPalette m_restPalette;
    bool m_restAutoFill = false;
};
