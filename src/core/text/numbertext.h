#pragma once

#include <QString>

#include <optional>

// The digits of uppercase hexadecimal, by their values.
inline constexpr char16_t HexDigits[] = u"0123456789ABCDEF";

// Uppercase hexadecimal of the value's bits, without leading zeros; "0" for zero.
QString hexText(quint32 value);

// Signed decimal: a minus sign only, no grouping.
QString decimalText(qint32 value);

// The value of a number text, read as a floating-point conversion reads it: optional spaces
// around and an optional sign, then either decimal digits with an optional "." and more digits
// and an optional exponent ("e" or "E", an optional sign, digits), or hexadecimal digits after
// "0x" or "&H" (in either case). Anything else is not a number. A value too large for a double
// is infinite, one too close to 0 is 0.
std::optional<double> numberFromText(const QString &text);
