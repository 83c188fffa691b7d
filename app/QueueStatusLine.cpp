/*
 * Creates the labels at the top and bottom of a queue tab, each with its own font and style and
 * each starting hidden. setQueueStatusLine() is what shows or hides the status line afterwards,
 * depending only on whether its text is empty.
 */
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
    // Empty text hides the line, so clearing the cause removes it; the tooltip carries the same
    // text.
    line->setVisible(!text.isEmpty());
}

QLabel *makePrinterLine(QWidget *parent)
{
    auto *line = new QLabel(parent);
    line->setFont(AppFonts::tahoma(11));
    line->setStyleSheet(QStringLiteral("QLabel { color: #1d3557; padding: 1px 4px; }"));
    line->hide();
    return line;
}

QLabel *makePreviewBanner(QWidget *parent)
{
    // The banner's text is fixed at creation; only its visibility changes later, and the caller
    // controls that.
    auto *banner = new QLabel(previewBannerText, parent);
    banner->setWordWrap(true);
    banner->setFont(AppFonts::tahoma(11, true));
    banner->setStyleSheet(QStringLiteral("QLabel { background: #fff4c2; color: #5a4500; padding: 2px; }"));
    banner->hide();
    return banner;
}
