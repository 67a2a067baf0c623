#pragma once

#include <QString>

#include <optional>

// Uppercase hexadecimal of the value's bits, without leading zeros; "0" for zero.
QString hexText(quint32 value);

// Signed decimal: a minus sign only, no grouping.
QString decimalText(qint32 value);

// The value of a number text: optional spaces around, an optional sign, decimal digits, and an
// optional "." followed by decimal digits. Anything else is not a number.
std::optional<double> numberFromText(const QString &text);
