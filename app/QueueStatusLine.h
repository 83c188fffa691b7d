#pragma once

#include <QString>

class QLabel;
class QWidget;

// The line in a queue's tab that stays while the queue cannot print,
// naming the cause and how many documents wait. Hidden while empty.
QLabel *makeQueueStatusLine(QWidget *parent);
void setQueueStatusLine(QLabel *line, const QString &text);

// The tab's first line: its printer and the printer's state, as the
// spooler last told them. Shown once the queue has a printer.
QLabel *makePrinterLine(QWidget *parent);
// The banner a tab shows while the preview box is ticked.
QLabel *makePreviewBanner(QWidget *parent);
inline const QString previewBannerText = QStringLiteral(
    "Modo de visualização: os documentos vão para a tela, não para a impressora, e ficam registrados como impressos.");
