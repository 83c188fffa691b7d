#pragma once

#include "QueueGrid.h"
#include "QueueStatusLine.h"
#include "util/HandlerGuard.h"

#include <QDate>
#include <QDateEdit>
#include <QWidget>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// What both queue tabs have, built once: the printer line and the preview
// banner on top, then the page's panels in rows; the group "Impressos" with
// the printed list's first and last day over its grid; the status line; and
// the bindings of these to the queue (the days written into the queue as
// the user changes them, the printed list and the status line shown after
// every refill, a double-click on the printed list run through guarded()).
// Guia1Page and Guia2Page add what differs and keep the names of their
// widgets.
class QueuePage : public QWidget {
    Q_OBJECT
protected:
    // `number` is the queue's: the widgets are named after it
    // ("TabGuia1", "LblGuia1Impressora", ...).
    QueuePage(int number, QWidget *parent);

    // A row of the page holding a column of widgets, `stretch` its share of
    // the height.
    QVBoxLayout *addPanel(int stretch);
    // The row of controls inside a group "Pendentes".
    static QHBoxLayout *pendingRow(QGroupBox *group);
    // The group "Impressos" and its two days, into `panel`.
    QGroupBox *printedDays(QWidget *panel);
    // The printed list's grid.
    QueueGrid *printedGrid(const QList<ResultSetModel::Column> &columns, QWidget *panel);
    // The line that says why the queue cannot print.
    QLabel *statusLine(QWidget *panel);

    // Binds the chosen day, the printed list's days and grid and the status
    // line to the queue's values, signals and double-click handler.
    template<typename Guia>
    void bindQueue(Guia &guia, QDateEdit *pendingDay, QDate Guia::*pending, QDate Guia::*first, QDate Guia::*last,
                   void (Guia::*printedDoubleClick)(int))
    {
        connect(pendingDay, &QDateEdit::dateChanged, this, [&guia, pending](QDate d) { guia.*pending = d; });
        connect(m_printedFirst, &QDateEdit::dateChanged, this, [&guia, first](QDate d) { guia.*first = d; });
        connect(m_printedLast, &QDateEdit::dateChanged, this, [&guia, last](QDate d) { guia.*last = d; });
        connect(&guia, &Guia::impressosChanged, this, [this, &guia] { m_printed->setResult(guia.impressos()); });
        connect(&guia, &Guia::statusChanged, this, [this, &guia] { setQueueStatusLine(m_status, guia.statusLine()); });
        connect(m_printed, &QueueGrid::rowDoubleClicked, this,
                [&guia, printedDoubleClick](int row) { guarded([&] { (guia.*printedDoubleClick)(row); }); });
    }

    QLabel *m_printerLine;
    QLabel *m_previewBanner;
    QDateEdit *m_printedFirst = nullptr;
    QDateEdit *m_printedLast = nullptr;
    QueueGrid *m_printed = nullptr;
    QLabel *m_status = nullptr;

private:
    QString widgetName(const char *kind) const;

    int m_number;
    QVBoxLayout *m_rows;
};
