#pragma once

#include "report/ReportTemplate.h"
#include "report/TemplateCheck.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

class Conexao;

// What the designer proves before it saves, and the words it says about
// it. No widget: the window asks the question and shows the status line.
class DesignerSaveCheck {
public:
    // How many reasons the save question lists before "e mais N".
    static constexpr int reasonsShown = 8;

    // What stops the template from printing; empty when it holds. It is
    // laid out in memory against the latest document of every kind whose
    // queue prints the item (`itemId`, -1 for none), or, for an item no
    // queue prints, its names are checked against `names` (the data views'
    // columns and the parameters). *note says why it could not be proven,
    // if so. Without a connection only the names are checked.
    static QStringList problems(const ReportTemplate &report, Conexao *db, qint64 itemId,
                                const std::function<const TemplateCheck::Names &()> &names, QString *note);
    // "O relatório não poderá ser impresso assim: ... Salvar mesmo assim?"
    static QString question(QStringList problems);
    // The status line after a save: the time, what the print will cut or
    // cover (`warning`), why it was not proven (`note`).
    static QString savedLine(const QDateTime &now, const QString &warning, const QString &note);
};
