#include "core/text/numbertext.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>

QString hexText(quint32 value)
{
    // Written digit by digit: QString::number gives lowercase, and upper-casing its text goes
    // through the Unicode tables, three times for each entry the load reads.
    char16_t digits[8];
    char16_t *first = std::end(digits);
    do {
        *--first = HexDigits[value & 0xF];
        value >>= 4;
    } while (value != 0);
    return QString(reinterpret_cast<const QChar *>(first), std::end(digits) - first);
}

QString decimalText(qint32 value)
{
    return QString::number(value);
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The length of the run of digits at the start of text.
qsizetype digitRun(QByteArrayView text)
{
    return std::find_if_not(text.begin(), text.end(), isDigit) - text.begin();
}

std::optional<double> hexValue(QByteArrayView digits)
{
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    double value = 0;
    const auto [last, error] = std::from_chars(digits.begin(), digits.end(), value,
                                               std::chars_format::hex);
    // Too many digits for a double: far too large for any field.
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<double>::infinity();
    if (error != std::errc() || last != digits.end())
        return std::nullopt;
    return value;
}

std::optional<double> decimalValue(QByteArrayView number)
{
    const qsizetype whole = digitRun(number);
    if (whole == 0)
        return std::nullopt;
    qsizetype at = whole;
    qsizetype fraction = 0;
    if (at < number.size() && number[at] == '.') {
        fraction = digitRun(number.sliced(at + 1));
        if (fraction == 0)
            return std::nullopt;
        at += 1 + fraction;
    }
    qint64 exponent = 0;
    if (at < number.size() && (number[at] == 'e' || number[at] == 'E')) {
        qsizetype digits = at + 1;
        const bool negative = digits < number.size() && number[digits] == '-';
        if (digits < number.size() && (number[digits] == '+' || number[digits] == '-'))
            ++digits;
        const qsizetype run = digitRun(number.sliced(digits));
        if (run == 0)
            return std::nullopt;
        // Held within a range where only its sign still matters.
        for (const char c : number.sliced(digits, run))
            exponent = std::min<qint64>(exponent * 10 + (c - '0'), 1'000'000'000);
        exponent = negative ? -exponent : exponent;
        at = digits + run;
    }
    if (at != number.size())
        return std::nullopt;

    double value = 0;
    const auto [last, error] = std::from_chars(number.begin(), number.end(), value,
                                               std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        // Too large or too close to 0 for a double: the place of the first digit that is not 0,
        // moved by the exponent, tells which.
        const QByteArrayView digits = number.first(whole + (fraction ? 1 + fraction : 0));
        const qsizetype first = std::find_if(digits.begin(), digits.end(),
                                             [](char c) { return c != '0' && c != '.'; })
                - digits.begin();
        const qint64 place = first < whole ? whole - first : whole - first + 1;
        return place + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (error != std::errc() || last != number.end())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> numberFromText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;

    bool negative = false;
    if (begin < end && (text[begin] == u'+' || text[begin] == u'-')) {
        negative = text[begin] == u'-';
        ++begin;
    }

    // Anything outside ASCII cannot be part of a number; toLatin1 would turn it into '?'.
    const QByteArray number = text.sliced(begin, end - begin).toLatin1();
    const bool hex = number.size() > 2
            && (number.startsWith("0x") || number.startsWith("0X") || number.startsWith("&h")
                || number.startsWith("&H"));
    const std::optional<double> value = hex ? hexValue(QByteArrayView(number).sliced(2))
                                            : decimalValue(number);
    if (!value)
        return std::nullopt;
    return negative ? -*value : *value;
}
