/*
 * Builds a dialog that collects a report's parameter values, either through a combo of recent
 * documents or through one editor per parameter. The combo and its tick box exist only when a
 * parameter is named Ordem_Registro (in any case) and documents were given. m_editors is filled in
 * the same order as m_parameters, and values() relies on that index match. showRaw switches
 * between the two modes by showing the form and disabling the combo.
 */
#include "ExplorerParameterDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString ParamOrdemRegistro = QStringLiteral("Ordem_Registro");

// Placeholder text for a line editor: only Integer and Date get one.
QString hint(ReportParameter::Type type)
{
    switch (type) {
    case ReportParameter::Type::Integer:
        return QStringLiteral("número inteiro");
    case ReportParameter::Type::Date:
        return QStringLiteral("dd/mm/aaaa");
    default:
        return {};
    }
}
}

ExplorerParameterDialog::ExplorerParameterDialog(const QList<ReportParameter> &parameters, QWidget *parent,
                                                 const QList<RecentDocument> &documents,
                                                 const QString &noDocumentsReason)
    : QDialog(parent), m_parameters(parameters), m_recent(documents)
{
    setWindowTitle(QStringLiteral("Visualizar relatório"));
    auto *layout = new QVBoxLayout(this);
    const bool usesDocument = std::any_of(m_parameters.cbegin(), m_parameters.cend(), [](const ReportParameter &p) {
        return p.name.compare(ParamOrdemRegistro, Qt::CaseInsensitive) == 0;
    });
    // With no documents but a reason, only the note is shown and no combo is made, so values()
    // reads every editor.
    if (usesDocument && !m_recent.isEmpty()) {
        auto *choose = new QFormLayout;
        m_documents = new QComboBox(this);
        for (const RecentDocument &d : std::as_const(m_recent))
            m_documents->addItem(d.caption(), d.ordemRegistro);
        choose->addRow(QStringLiteral("Documento"), m_documents);
        layout->addLayout(choose);
        m_raw = new QCheckBox(QStringLiteral("Informar os parâmetros"), this);
        m_raw->setToolTip(QStringLiteral("Para quem conhece os parâmetros internos do relatório"));
        layout->addWidget(m_raw);
        connect(m_raw, &QCheckBox::toggled, this, &ExplorerParameterDialog::showRaw);
    } else if (usesDocument && !noDocumentsReason.isEmpty()) {
        auto *note = new QLabel(noDocumentsReason, this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    m_form = new QWidget(this);
    auto *form = new QFormLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    for (const ReportParameter &parameter : m_parameters) {
        QWidget *editor = nullptr;
        if (parameter.type == ReportParameter::Type::Boolean) {
            editor = new QCheckBox(m_form);
        } else {
            auto *line = new QLineEdit(m_form);
            line->setPlaceholderText(hint(parameter.type));
            editor = line;
        }
        form->addRow(parameter.name, editor);
        m_editors.append(editor);
    }
    layout->addWidget(m_form);
    // With a combo, the raw form starts hidden; without one, it is shown and stays shown.
    showRaw(!m_documents);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void ExplorerParameterDialog::showRaw(bool on)
{
    m_form->setVisible(on);
    if (m_documents)
        m_documents->setEnabled(!on);
    // Resizes the dialog to fit the form's new visibility.
    adjustSize();
}

QList<ReportParameter> ExplorerParameterDialog::values() const
{
    // m_raw is made only alongside m_documents, so it is read only when the combo exists.
    const bool byDocument = m_documents && !m_raw->isChecked();
    QList<ReportParameter> result = m_parameters;
    for (int i = 0; i < result.size(); ++i) {
        // In document mode only Ordem_Registro comes from the combo. The other parameters still
        // come from their hidden editors, which keep whatever was typed before the box was
        // unticked.
        if (byDocument && result[i].name.compare(ParamOrdemRegistro, Qt::CaseInsensitive) == 0) {
            result[i].value = m_documents->currentData().toString();
        } else if (auto *box = qobject_cast<QCheckBox *>(m_editors.at(i))) {
            result[i].value = box->isChecked();
        } else {
            const QString text = static_cast<QLineEdit *>(m_editors.at(i))->text();
            // An empty line gives a null value unless the parameter is Text, which keeps the empty
            // string. So "" for an Integer becomes QVariant(), while "" for Text becomes
            // QVariant("").
            result[i].value = text.isEmpty() && result[i].type != ReportParameter::Type::Text ? QVariant() : QVariant(text);
        }
    }
    return result;
}
