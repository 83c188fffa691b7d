#pragma once

#include <QString>
#include <QVariant>

// Values as Brazilian documents write them.
//
//   ""          as it comes: texts unchanged, numbers with a decimal comma,
//               dates dd/MM/yyyy, date-times dd/MM/yyyy hh:mm:ss, Booleans Sim/Não
//   "integer"   1.234
//   "number"    1.234,50   ("number:N" for N decimals, 0 to 6)
//   "quantity"  1.234,5    (up to three decimals, no trailing zeros)
//   "money"     R$ 1.234,50
//   "date"      dd/MM/yyyy      "datetime" dd/MM/yyyy hh:mm      "time" hh:mm
//
// Besides the names, a format may be a pattern of its own:
//
//   numbers  "#.##0,000", "0000", "R$ #.##0,00": "0" a digit always
//            written, "#" one written when needed, "." the thousands dot
//            (anywhere in the whole part), "," the decimal comma; text
//            before and after the digits is written as it is
//   dates    "dd/MM/yyyy HH:mm" and the like: d dd M MM yy yyyy H HH h hh
//            m mm s ss, anything else as it is
//
// A pattern applies to the values it fits (a number pattern to numbers, a
// date pattern to dates); other values are written as they come.
//
// A null value gives the empty text; a text that is no number is left as
// it is under a number format.
class ValueFormat {
public:
    static bool isKnown(const QString &format);
    static QString apply(const QVariant &value, const QString &format);
    static bool isNumberPattern(const QString &format);
    static bool isDatePattern(const QString &format);
};
