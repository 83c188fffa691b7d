#include "QueueStatusLine.h"

#include "AppFonts.h"

#include <QLabel>

QLabel *makeQueueStatusLine(QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setWordWrap(true);
    line->setFont(AppFonts::tahoma(11, true));
    line->setStyleSheet(QStringLiteral("QLabel { background: #fde2e1; color: #8a1c14; padding: 2px; }"));
    line->hide();
    return line;
}

void setQueueStatusLine(QLabel *line, const QString &text)
{
    line->setText(text);
    line->setToolTip(text);
    line->setVisible(!text.isEmpty());
}
