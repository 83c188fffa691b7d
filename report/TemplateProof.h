#pragma once

#include "ReportTemplate.h"
#include "TemplateCheck.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Conexao;

// A template proven before a sale needs it: laid out in memory against the
// latest real document of a kind that prints with it (for the receipt, the
// latest settled sale), without printing or marking anything. What goes
// wrong is named with the element, the expression or the view, and the
// document. The designer asks before saving a template that fails; the
// command line checks every template the queues use.
class TemplateProof {
public:
    // A document of the ERP a kind of template prints.
    struct Document {
        QString kind;          // "1_1", "1_2", "2_1"
        QString ordemRegistro; // the value of "Ordem_Registro"
        QString caption;       // "Venda nº 90817"
    };

    struct Outcome {
        QString kind;
        QString document;      // the caption of the document used; empty when there was none
        QStringList problems;  // "where: what"; empty when it holds
        // Why the template could not be proven (no document of the kind
        // yet). Its names were still checked against the views' columns.
        QString unproven;

        bool failed() const { return !problems.isEmpty(); }
        bool proven() const { return problems.isEmpty() && unproven.isEmpty(); }
        // "Venda nº 90817: faixa 3 (detail), elemento 2, campo: a consulta ..."
        QString summary() const;
    };

    // The kinds whose queue prints the repository item (rows of
    // VX_Bandeli_Template). Throws AppError when the table cannot be read.
    static QStringList kindsOfItem(Conexao &connection, qint64 itemId);
    // The latest document of a kind; none when the ERP has none yet.
    // Throws AppError when it cannot be read.
    static std::optional<Document> latestDocument(Conexao &connection, const QString &kind);

    // Lays the template out for the latest document of the kind. Never
    // throws: a statement that fails is a problem.
    static Outcome prove(const ReportTemplate &report, Conexao &connection, const QString &kind, const QDateTime &now);
    // The same for a document already chosen; null: no document, the
    // names alone are checked.
    static Outcome proveWith(const ReportTemplate &report, Conexao &connection, const std::optional<Document> &document,
                             const QDateTime &now);

    // The columns of every view for the parameters' values (masters at
    // their first row); a view that does not run is not known and its
    // error goes to *errors ("a consulta \"Itens\" falhou: ...").
    static TemplateCheck::Names names(const ReportTemplate &report, Conexao *connection,
                                      const QString &ordemRegistro, QStringList *errors);

    // Every template the queues print, each proven.
    struct Line {
        QString kind;
        qint64 itemId = -1;
        QString name;     // of the repository item; empty when it is missing
        Outcome outcome;
        QString text() const; // "1_1 Cupom de venda: ok (Venda nº 90817)"
    };
    static QList<Line> checkAll(Conexao &connection, const QDateTime &now);

    static QString kindsStatement(qint64 itemId);
    static QString latestStatement(const QString &kind); // empty for an unknown kind
    static const QString templatesStatement;
};
