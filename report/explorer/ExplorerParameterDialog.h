#pragma once

#include "report/RecentDocuments.h"
#include "report/ReportParameter.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QWidget;

// Asks what to preview a report with. A store person picks one of the
// documents lately printed with it, by the number printed on them ("Venda
// nº 90817 — 12/12/2026 — R$ 37,80"), the latest chosen at first; the
// report's raw parameters stay one tick away ("Informar os parâmetros"),
// and are the only question when no document can be offered (the note
// says why). One editor per parameter: a box for a Boolean, a line for
// the others, starting empty or unticked; an empty line gives a null value.
class ExplorerParameterDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExplorerParameterDialog(const QList<ReportParameter> &parameters, QWidget *parent = nullptr,
                                     const QList<RecentDocument> &documents = {},
                                     const QString &noDocumentsReason = QString());

    // The parameters with the values as entered (text; the report turns
    // them into their types and refuses what does not fit). With a
    // document chosen, its key is the value of "Ordem_Registro".
    QList<ReportParameter> values() const;

    QComboBox *documentBox() const { return m_documents; }
    QCheckBox *rawBox() const { return m_raw; }

private:
    void showRaw(bool on);

    QList<ReportParameter> m_parameters;
    QList<RecentDocument> m_recent;
    QList<QWidget *> m_editors;
    QComboBox *m_documents = nullptr;
    QCheckBox *m_raw = nullptr;
    QWidget *m_form = nullptr;
};
