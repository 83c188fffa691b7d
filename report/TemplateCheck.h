#pragma once

#include "Expression.h"
#include "ReportTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a template's elements name, checked against what its data views
// and parameters give: a field "Venda.Clientex" of a view whose columns
// hold no "Clientex" is an error, with the nearest known names offered
// ("você quis dizer Venda.Cliente?"). The columns come from running the
// views (the designer's trial, the proof against a real document); a view
// that did not run is not checked here, its own error says why.
//
// Names compare as the server compares them, without regard to case;
// accents count, but a name that differs only in them is the first one
// offered.
class TemplateCheck {
public:
    struct View {
        QString name;
        QStringList columns;
        bool known = false; // the view ran: its columns are all there is
    };
    struct Names {
        QList<View> views;
        QStringList parameters;
        const View *view(const QString &name) const;
    };
    struct Problem {
        QString where; // "faixa 2 (detail), elemento 3 \"Cliente\""
        QString what;
    };

    // Why a field or a parameter names nothing; empty when it does or
    // when its view's columns are not known.
    static QString unknownField(const Names &names, const QString &view, const QString &column);
    static QString unknownParameter(const Names &names, const QString &parameter);
    // Every unknown name of a parsed expression.
    static QStringList unknownNames(const Expression &expression, const Names &names);
    // Every unknown name of an element, each with the part that holds it
    // in `where` ("campo", "expressão \"...\"", "visível se \"...\"").
    // Texts that do not parse are the parser's to report.
    static QList<Problem> elementProblems(const ReportElement &element, const Names &names);
    // Every unknown name in the template, bands in template order, with
    // detail bands' views and groups' columns.
    static QList<Problem> problems(const ReportTemplate &report, const Names &names);

    // Up to `count` of the known names nearest to `name`, nearest first;
    // none that is too far to be a slip.
    static QStringList nearest(const QString &name, const QStringList &known, int count = 3);
};
