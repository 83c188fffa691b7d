#pragma once

#include <QString>

class QLabel;
class QWidget;

// The line in a queue's tab that stays while the queue cannot print,
// naming the cause and how many documents wait. Hidden while empty.
QLabel *makeQueueStatusLine(QWidget *parent);
void setQueueStatusLine(QLabel *line, const QString &text);
