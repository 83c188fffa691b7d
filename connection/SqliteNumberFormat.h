#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The server's FORMAT(value, pattern[, culture]) for custom numeric
// patterns made of '#', '0', ',' and '.', as the embedded engine offers it:
//   - a ',' among the integer placeholders groups thousands;
//   - '0's set the least number of integer and decimal digits, '#'s the
//     further decimals shown when not zero; no digit stands before the
//     decimal separator when the integer part is zero and the pattern has
//     no '0' there;
//   - rounding is half away from zero, on the decimal digits of the value;
//   - separators follow the culture: "pt-BR" (the default; '.' groups,
//     ',' decimals) or "en-US" (the other way round).
// Text before the first and after the last placeholder is kept.
namespace SqliteNumberFormat {

// `number` is plain decimal text ("-1234.5", "12"). Returns no value for a
// pattern or a culture this does not handle (the server gives NULL then).
std::optional<QString> format(QStringView number, QStringView pattern, QStringView culture = u"pt-BR");

// Decimal text of a double with the fewest digits that read back the same.
QString decimalText(double value);

}
