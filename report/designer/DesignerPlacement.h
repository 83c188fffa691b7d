#pragma once

#include "DesignerRefs.h"
#include "report/TemplateCheck.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

// Where the designer puts elements, and what it finds wrong with where
// they stand. No widget: the window asks, the canvas draws the answer.
class DesignerPlacement {
public:
    // Where a new element of a size goes in a band whose usable width is
    // given: the first place, row by row on the grid, where it fits inside
    // the band and covers no text, field, image or bar code (frames drawn
    // as rectangles may be covered). A tall element (8 mm or more) may
    // come out lower, down to half its height, to fit a gap; a text keeps
    // its height. Without such a place it goes under everything in the
    // band, which then grows to hold it.
    static QRectF freeRect(const ReportBand &band, const QSizeF &size, double widthMm, double gridMm);

    // How far pasted and duplicated elements move from where they came
    // from: one grid step right and down, so that they never hide it.
    static QPointF copyOffset(double gridMm) { return {gridMm, gridMm}; }

    struct Problem {
        DesignerElementRef ref;
        bool pastWidth = false; // reaches past the usable width of the page or roll
        bool overlaps = false;  // covers another text, field, image or bar code of its band
        QString expressionError; // the parser's reason when its expression or condition does not parse
        QStringList unknownNames; // fields and parameters that name nothing (TemplateCheck)
    };
    // Every element with a problem, bands in the order shown. With the
    // names the data views and parameters give, fields and parameters
    // that name nothing are problems too.
    static QList<Problem> problems(const ReportTemplate &report, const TemplateCheck::Names *names = nullptr);
    // One line for the user: "2 elementos passam da largura útil da
    // bobina; 2 elementos se sobrepõem; 1 expressão com erro; 1 nome
    // desconhecido". Empty
    // without problems.
    static QString summary(const QList<Problem> &problems, bool roll);
    // What the canvas says of one element when the mouse rests on it.
    static QString describe(const Problem &problem, bool roll);
};
