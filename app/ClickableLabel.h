#pragma once

#include <QLabel>

// A picture or caption that acts on a click (the close picture, the
// "Minimizar" strip).
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
