#pragma once

#include <QString>
#include <QVariant>

// A named, typed value handed to a report from outside. Data views see it
// as ":Name" (bound as a literal of its type, never spliced as SQL text);
// expressions see it as "@Name".
struct ReportParameter {
    enum class Type { Text, Boolean, Integer, Date };

    QString name;
    Type type = Type::Text;
    QVariant value; // QString, bool, qlonglong or QDate by type; invalid is null

    bool operator==(const ReportParameter &) const = default;

    static QString typeName(Type type);
    static bool typeFromName(const QString &name, Type *type);
};
