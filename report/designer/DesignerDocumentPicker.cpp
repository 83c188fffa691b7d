/*
 * Shows a combo box whose first entry stands for the report's own parameter values, followed by
 * the recent documents from RecentDocuments::ofItem, each carrying its Ordem_Registro as item
 * data. load rebuilds the whole list and emits documentChosen exactly once at the end; later
 * choices by the user emit it through currentIndexChanged.
 */
#include "DesignerDocumentPicker.h"


DesignerDocumentPicker::DesignerDocumentPicker(QWidget *parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumContentsLength(28);
    setToolTip(QStringLiteral("Documento mostrado na visualização e nos valores de exemplo"));
    addItem(QStringLiteral("Valores dos parâmetros do relatório"));
    connect(this, &QComboBox::currentIndexChanged, this, &DesignerDocumentPicker::documentChosen);
}

void DesignerDocumentPicker::load(Conexao *connection, qint64 itemId)
{
    {
        // Blocked so that clear() and each addItem do not fire currentIndexChanged, and with it
        // documentChosen, for every passing index.
        const QSignalBlocker block(this);
        clear();
        m_documents.clear();
        m_reason.clear();
        addItem(QStringLiteral("Valores dos parâmetros do relatório"));
        const RecentDocuments::Offer offer = RecentDocuments::ofItem(connection, itemId);
        m_documents = offer.documents;
        // The offer's own reason is kept when the report is queued or a reason came back; only an
        // unqueued report with no reason gets the fixed text.
        m_reason = offer.queued || !offer.reason.isEmpty()
            ? offer.reason
            : QStringLiteral("Este relatório não é impresso por nenhuma fila: não há documentos recentes.");
        for (const RecentDocument &d : std::as_const(m_documents))
            addItem(d.caption(), d.ordemRegistro);
        setItemData(0, m_reason, Qt::ToolTipRole);
        setCurrentIndex(m_documents.isEmpty() ? 0 : 1); // the latest printed
    }
    emit documentChosen();
}

QString DesignerDocumentPicker::ordemRegistro() const { return currentData().toString(); }

void DesignerDocumentPicker::chooseDocument(const QString &ordemRegistro)
{
    const int index = findData(ordemRegistro);
    // A value not found among the items falls back to entry 0, the report's parameter values.
    setCurrentIndex(index < 0 ? 0 : index);
}
