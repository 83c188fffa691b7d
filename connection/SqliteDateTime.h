#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

// The one storage form of date-times in the embedded databases: local
// time as text "YYYY-MM-DD HH:MM:SS.mmm", so that text order is time order.
namespace SqliteDateTime {

// The SQL expression that yields the current local time in storage form.
inline constexpr char nowExpression[] = "strftime('%Y-%m-%d %H:%M:%f','now','localtime')";

QString toStorage(const QDateTime &value);
QString toStorage(const QDate &day);

// Reads a stored value: "YYYY-MM-DD", optionally followed by a blank or
// "T" and "HH:MM", ":SS", ".fff". Anything else is an invalid QDateTime.
QDateTime fromStorage(QStringView text);

// A date literal as a workstation writes it: "d/m/yyyy" optionally
// followed by " h:mm", ":ss", ".fff". `dayFirst` chooses d/m or m/d.
std::optional<QDateTime> fromSlashed(QStringView text, bool dayFirst);

// Exactly "dd/mm/yyyy" (two-digit day and month): the only text that a
// date converted with style 103 can equal.
std::optional<QDate> fromStyle103(QStringView text);

}
