#pragma once

#include "PreparedReport.h"
#include "RenderedDocument.h"
#include "ReportTemplate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

class Conexao;

// The report object: one definition at a time, the printer and device it
// goes to, and its parameters' values. The program keeps one and loads
// every print's template into it; loading replaces the definition and
// with it the parameter list and printer setup.
class Report {
public:
    enum class DeviceType { Screen, Printer };

    // The defaults until a template is loaded: device Screen, A4 with
    // 6.35 mm margins, printer "Default", three empty text parameters
    // "Parameter1" to "Parameter3".
    Report();
    ~Report();

    // False with *error set when the bytes are not a usable template; the
    // report keeps its previous definition then.
    [[nodiscard]] bool loadFromBytes(const QByteArray &bytes, QString *error);
    [[nodiscard]] bool setDefinition(const ReportTemplate &definition, QString *error);
    const ReportTemplate &definition() const { return m_definition; }
    QByteArray toBytes() const;

    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString &name) { m_printerName = name; }
    DeviceType deviceType() const { return m_deviceType; }
    void setDeviceType(DeviceType type) { m_deviceType = type; }

    bool hasParameter(const QString &name) const { return m_definition.parameter(name) != nullptr; }
    // Sets a parameter's value, turned into its type ("12" for an integer,
    // "31/12/2026" or "2026-12-31" for a date, "true"/"1" for a Boolean).
    // False with *error set when the name is unknown or the value does not
    // fit the type.
    [[nodiscard]] bool setParameter(const QString &name, const QVariant &value, QString *error);
    QVariant parameterValue(const QString &name) const;

    // Runs the data views on the connection and lays the report out.
    // Throws ReportError.
    RenderedDocument render(Conexao *connection, const QDateTime &now) const;

private:
    ReportTemplate m_definition;
    std::unique_ptr<PreparedReport> m_prepared;
    QString m_printerName;
    DeviceType m_deviceType = DeviceType::Screen;
};
