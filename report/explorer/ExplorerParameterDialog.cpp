#include "ExplorerParameterDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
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

ExplorerParameterDialog::ExplorerParameterDialog(const QList<ReportParameter> &parameters, QWidget *parent)
    : QDialog(parent), m_parameters(parameters)
{
    setWindowTitle(QStringLiteral("Parâmetros do relatório"));
    auto *form = new QFormLayout;
    for (const ReportParameter &parameter : m_parameters) {
        QWidget *editor = nullptr;
        if (parameter.type == ReportParameter::Type::Boolean) {
            editor = new QCheckBox(this);
        } else {
            auto *line = new QLineEdit(this);
            line->setPlaceholderText(hint(parameter.type));
            editor = line;
        }
        form->addRow(parameter.name, editor);
        m_editors.append(editor);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QList<ReportParameter> ExplorerParameterDialog::values() const
{
    QList<ReportParameter> result = m_parameters;
    for (int i = 0; i < result.size(); ++i) {
        if (auto *box = qobject_cast<QCheckBox *>(m_editors.at(i))) {
            result[i].value = box->isChecked();
        } else {
            const QString text = static_cast<QLineEdit *>(m_editors.at(i))->text();
            result[i].value = text.isEmpty() && result[i].type != ReportParameter::Type::Text ? QVariant() : QVariant(text);
        }
    }
    return result;
}
