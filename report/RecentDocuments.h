#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

class Conexao;

// The documents a store printed lately with a kind of report, as a person
// knows them: by the number printed on them ("Venda nº 90817"), their date
// and total. The designer and the explorer offer them to preview a report
// with real data instead of asking for "Ordem_Registro".
struct RecentDocument {
    QString ordemRegistro; // the value of the report's "Ordem_Registro"
    QString number;        // "Venda nº 90817", "Pedido nº 120", "OS nº 77"
    QDateTime date;        // of the document (invalid when the ERP has none)
    QVariant total;        // as the ERP holds it; null when none
    QDateTime printed;

    // "Venda nº 90817 — 12/12/2026 — R$ 37,80"
    QString caption() const;
};

class RecentDocuments {
public:
    static constexpr int limit = 30;

    // The template type ("1_1", "1_2", "2_1") whose report is the item;
    // empty when no queue prints it. Throws AppError when the table
    // cannot be read.
    static QString kindOfItem(Conexao &connection, qint64 itemId);
    // The latest documents of a kind printed by the queues, newest first,
    // each once. Throws AppError with the server's message.
    static QList<RecentDocument> printed(Conexao &connection, const QString &kind);

    // What a preview offers for an item: the latest documents of the kind
    // a queue prints it with, or why there are none. Never throws: a
    // report whose documents cannot be read is still previewed, with its
    // raw parameters and the reason.
    struct Offer {
        QList<RecentDocument> documents;
        bool queued = false; // a queue prints the item
        QString reason;      // empty when there are documents, or when no queue prints the item
    };
    static Offer ofItem(Conexao *connection, qint64 itemId);

    // Statement texts, for the reader comparing them with the tables.
    static QString kindStatement(qint64 itemId);
    static QString printedStatement(const QString &kind);
};
