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
        *--first = u"0123456789ABCDEF"[value & 0xF];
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
    const QByteArray digits = text.sliced(begin, end - begin).toLatin1();
    const qsizetype point = digits.indexOf('.');
    const qsizetype wholeEnd = point < 0 ? digits.size() : point;
    if (wholeEnd == 0 || !std::all_of(digits.cbegin(), digits.cbegin() + wholeEnd, isDigit))
        return std::nullopt;
    if (point >= 0
        && (point + 1 == digits.size()
            || !std::all_of(digits.cbegin() + point + 1, digits.cend(), isDigit)))
        return std::nullopt;

    double value = 0;
    const auto [last, error] = std::from_chars(digits.cbegin(), digits.cend(), value,
                                               std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Too many digits for a double: a value too large for any field, or one too close to 0.
        const bool large = std::any_of(digits.cbegin(), digits.cbegin() + wholeEnd,
                                       [](char c) { return c != '0'; });
        value = large ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (error != std::errc() || last != digits.cend()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}
