#pragma once

#include "report/RecentDocuments.h"

#include <QComboBox>

class Conexao;

// The document a report is shown with in the designer: one of the latest
// printed of the report's kind ("Venda nº 90817 — 12/12/2026 — R$ 37,80"),
// the latest chosen at first, or the report's own parameter values. Why
// no document can be offered (the report is no queue's, the statement
// failed) is the first entry's tip.
class DesignerDocumentPicker : public QComboBox {
    Q_OBJECT
public:
    explicit DesignerDocumentPicker(QWidget *parent = nullptr);

    // Lists the documents of the kind of report item `itemId` (-1: none)
    // and chooses the latest. The connection is not owned; null lists none.
    void load(Conexao *connection, qint64 itemId);
    const QList<RecentDocument> &documents() const { return m_documents; }
    // The "Ordem_Registro" of the document chosen; empty for the report's
    // own parameter values.
    QString ordemRegistro() const;
    void chooseDocument(const QString &ordemRegistro);
    QString unavailableReason() const { return m_reason; }

signals:
    void documentChosen();

private:
    QList<RecentDocument> m_documents;
    QString m_reason;
};
