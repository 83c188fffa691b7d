/*
 * Decides whether a template can print before the designer saves it, and words the save question
 * and the status line. problems() first builds a PreparedReport, and a ReportError from it ends
 * the check with its message. It then reads the document kinds whose queues print the item and
 * proves the template against each one; when no kinds are found, only the template's names are
 * checked. Failures come back as lines, and whatever could not be proven goes into *note, which
 * savedLine() appends.
 */
#include "DesignerSaveCheck.h"

#include "report/PreparedReport.h"
#include "report/ReportError.h"
#include "report/TemplateProof.h"
#include "util/AppError.h"
#include "util/Clock.h"

QStringList DesignerSaveCheck::problems(const ReportTemplate &report, Conexao *db, qint64 itemId,
                                        const std::function<const TemplateCheck::Names &()> &names, QString *note)
{
    // Constructing PreparedReport is the check itself. The object is thrown away, and when it
    // fails its message is the only problem returned.
    try {
        PreparedReport check(report);
    } catch (const ReportError &e) {
        return {e.message()};
    }
    QStringList kinds;
    // Without a connection, or with itemId -1, kinds stays empty and only the names are checked
    // below.
    if (db && itemId >= 0) {
        try {
            kinds = TemplateProof::kindsOfItem(*db, itemId);
        } catch (const AppError &e) {
            *note = QStringLiteral("os tipos de documento do modelo não puderam ser lidos: %1").arg(e.message());
        }
    }
    QStringList failures;
    if (kinds.isEmpty()) {
        // No queue prints it: its names against the document shown.
        for (const TemplateCheck::Problem &p : TemplateCheck::problems(report, names()))
            failures << QStringLiteral("%1: %2").arg(p.where, p.what);
        return failures;
    }
    QStringList unproven;
    const QDateTime now = Clock::current().now();
    // Each kind is proven on its own, so one failing kind does not stop the others and failures
    // can hold one summary per kind.
    for (const QString &kind : std::as_const(kinds)) {
        const TemplateProof::Outcome outcome = TemplateProof::prove(report, *db, kind, now);
        if (outcome.failed())
            failures << outcome.summary();
        else if (!outcome.unproven.isEmpty())
            unproven << outcome.unproven;
    }
    if (!unproven.isEmpty())
        *note = QStringLiteral("não provado: %1").arg(unproven.join(QStringLiteral("; ")));
    return failures;
}

QString DesignerSaveCheck::question(QStringList problems)
{
    // With 11 problems and reasonsShown at 8, more is 3: the first 8 are kept and "e mais 3"
    // becomes a ninth line.
    if (problems.size() > reasonsShown) {
        const qsizetype more = problems.size() - reasonsShown;
        problems = problems.mid(0, reasonsShown);
        problems << QStringLiteral("e mais %1").arg(more);
    }
    return QStringLiteral("O relatório não poderá ser impresso assim:\n%1\n\nSalvar mesmo assim?")
        .arg(problems.join(u'\n'));
}

QString DesignerSaveCheck::savedLine(const QDateTime &now, const QString &warning, const QString &note)
{
    QString text = QStringLiteral("Relatório gravado às %1.").arg(now.toString(QStringLiteral("HH:mm:ss")));
    if (!warning.isEmpty())
        text += QStringLiteral(" Atenção: %1.").arg(warning);
    // Only the first letter of the note is raised, so "não provado: x" is shown as "Não provado:
    // x.".
    if (!note.isEmpty())
        text += QStringLiteral(" %1.").arg(note.at(0).toUpper() + note.mid(1));
    return text;
}
