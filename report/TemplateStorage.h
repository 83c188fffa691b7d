#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>

// The stored form of a report template, the bytes kept in
// rb_item.template: UTF-8 JSON whose top object names the format and its
// version (doc/report-template-format.md describes every field).
//
// Reading never throws and shows nothing: it fills the model or says why
// it could not, in words fit for the user.
class TemplateStorage {
public:
    static inline const QString formatName = QStringLiteral("bandeli-report-template");
    // The version this program writes. Versions 1 to it can be read; an
    // update that changes the form raises it and reads the older ones on.
    static constexpr int currentVersion = 1;

    static QByteArray write(const ReportTemplate &report);
    // False with *error set when the bytes are not a template of this
    // program, are damaged, or come from a newer version.
    [[nodiscard]] static bool read(const QByteArray &bytes, ReportTemplate *report, QString *error);
};
