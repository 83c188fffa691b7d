/*
 * Holds one template definition together with the PreparedReport built from it. setDefinition
 * builds the prepared form first and replaces the definition and printer name only when that
 * succeeds, so a template that fails leaves the previous one fully in place. Parameter values are
 * turned into their declared type when set. render hands ReportData and ReportLayout one lookup
 * over the definition's parameters, so both see the same values.
 */
#include "Report.h"

#include "ReportData.h"
#include "ReportError.h"
#include "ReportLayout.h"
#include "TemplateStorage.h"

#include <QDate>

namespace {
// Three empty text parameters with the report name "Relatório".
ReportTemplate moduleDefaults()
{
    ReportTemplate t;
    t.name = QStringLiteral("Relatório");
    for (const char *name : {"Parameter1", "Parameter2", "Parameter3"})
        t.parameters.append({QLatin1String(name), ReportParameter::Type::Text, QString()});
    return t;
}

// A null or invalid input clears the parameter for every type; false only when the text cannot be
// read as the type.
bool convert(const QVariant &in, ReportParameter::Type type, QVariant *out)
{
    if (!in.isValid() || in.isNull()) {
        *out = QVariant();
        return true;
    }
    // The trimmed text serves Boolean, Integer and Date; Text keeps the value as given, spaces
    // included.
    const QString text = in.toString().trimmed();
    switch (type) {
    case ReportParameter::Type::Text:
        *out = in.toString();
        return true;
    case ReportParameter::Type::Boolean:
        if (in.typeId() == QMetaType::Bool) {
            *out = in.toBool();
            return true;
        }
        // Compared without case, so "SIM" gives true and "Não" gives false; any other word, such
        // as "yes", fails.
        for (const char *yes : {"true", "1", "s", "sim", "t"})
            if (text.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) {
                *out = true;
                return true;
            }
        for (const char *no : {"false", "0", "n", "nao", "não", "f"})
            if (text.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) {
                *out = false;
                return true;
            }
        return false;
    case ReportParameter::Type::Integer: {
        bool ok = false;
        // " 12 " gives the qlonglong 12; "12.5" or "" fails.
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            return false;
        *out = n;
        return true;
    }
    case ReportParameter::Type::Date: {
        QDate d;
        if (in.typeId() == QMetaType::QDate)
            d = in.toDate();
        else if (in.typeId() == QMetaType::QDateTime)
            d = in.toDateTime().date();
        else {
            // "31/12/2026" is tried first; "2026-12-31" only matches the ISO form.
            d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                d = QDate::fromString(text, Qt::ISODate);
        }
        if (!d.isValid())
            return false;
        *out = d;
        return true;
    }
    }
    // Reached only for a type value outside the enum.
    return false;
}
}

// The printer name is replaced by the defaults' own once setDefinition succeeds.
Report::Report() : m_printerName(QStringLiteral("Default"))
{
    QString error;
    (void)setDefinition(moduleDefaults(), &error); // the module's own defaults always load
}

Report::~Report() = default;

bool Report::loadFromBytes(const QByteArray &bytes, QString *error)
{
    ReportTemplate definition;
    if (!TemplateStorage::read(bytes, &definition, error))
        return false;
    return setDefinition(definition, error);
}

bool Report::setDefinition(const ReportTemplate &definition, QString *error)
{
    try {
        // Built into a local first: when the constructor throws ReportError, m_prepared still
        // holds the previous report.
        auto prepared = std::make_unique<PreparedReport>(definition);
        m_prepared = std::move(prepared);
    } catch (const ReportError &e) {
        if (error)
            *error = QStringLiteral("o modelo não pode ser usado: %1").arg(e.message());
        return false;
    }
    // Assigned only after the prepared report exists, so definition, prepared form and printer
    // name always describe the same template.
    m_definition = definition;
    // Callers may still replace it afterwards with setPrinterName.
    m_printerName = definition.printer.printerName;
    return true;
}

QByteArray Report::toBytes() const { return TemplateStorage::write(m_definition); }

bool Report::setParameter(const QString &name, const QVariant &value, QString *error)
{
    ReportParameter *parameter = m_definition.parameter(name);
    if (!parameter) {
        if (error)
            *error = QStringLiteral("o relatório não tem o parâmetro \"%1\"").arg(name);
        return false;
    }
    QVariant converted;
    // On failure the parameter keeps its previous value.
    if (!convert(value, parameter->type, &converted)) {
        if (error)
            *error = QStringLiteral("o valor \"%1\" não serve ao parâmetro \"%2\" (%3)")
                         .arg(value.toString(), name, ReportParameter::typeName(parameter->type));
        return false;
    }
    // Stored converted: "12" for an Integer parameter is kept as the number 12.
    parameter->value = converted;
    return true;
}

QVariant Report::parameterValue(const QString &name) const
{
    const ReportParameter *parameter = m_definition.parameter(name);
    return parameter ? parameter->value : QVariant();
}

RenderedDocument Report::render(Conexao *connection, const QDateTime &now) const
{
    // False only for an unknown name; a known parameter may still hand back a null value.
    const auto lookup = [this](const QString &name, QVariant *value) {
        const ReportParameter *parameter = m_definition.parameter(name);
        if (!parameter)
            return false;
        *value = parameter->value;
        return true;
    };
    // A fresh ReportData per render, so every render runs its views again; a null connection fails
    // only once a view is read.
    ReportData data(*m_prepared, connection, lookup);
    return ReportLayout::layout(*m_prepared, data, lookup, now);
}
