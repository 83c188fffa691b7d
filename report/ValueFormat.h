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
// A null value gives the empty text; a text that is no number is left as
// it is under a number format.
class ValueFormat {
public:
    static bool isKnown(const QString &format);
    static QString apply(const QVariant &value, const QString &format);
};
