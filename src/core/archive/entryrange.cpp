#include "core/archive/entryrange.h"

#include "core/text/numbertext.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

Failure notANumber(const QString &label, const QString &text)
{
    return {FieldNotANumber, u"The \"%1\" field does not hold a number: \"%2\"."_s.arg(label, text)};
}

Failure outOfRange(const QString &label, const QString &text)
{
    return {FieldOutOfRange, u"The \"%1\" field lies outside the 32-bit range: \"%2\"."_s.arg(label, text)};
}

Failure negativeField(const QString &label, const QString &text)
{
    return {FieldNegative, u"The \"%1\" field is negative: \"%2\"."_s.arg(label, text)};
}

bool fitsIn32Bits(double value)
{
    return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

} // namespace

std::variant<EntryRange, Failure> entryRange(const QString &offsetText, const QString &sizeText)
{
    const QString offsetLabel = u"Offset:"_s;
    const std::optional<double> offset = numberFromText(offsetText);
    if (!offset)
        return notANumber(offsetLabel, offsetText);
    // The default rounding mode rounds halves to the even neighbour. The position is a double,
    // not a 32-bit number, so that the largest offset has one too.
    const double position = std::nearbyint(*offset + 1.0);
    if (!fitsIn32Bits(position - 1.0))
        return outOfRange(offsetLabel, offsetText);
    if (position < 1.0)
        return negativeField(offsetLabel, offsetText);

    const QString sizeLabel = u"Size:"_s;
    const std::optional<double> sizeValue = numberFromText(sizeText);
    if (!sizeValue)
        return notANumber(sizeLabel, sizeText);
    const double size = std::nearbyint(*sizeValue);
    if (!fitsIn32Bits(size))
        return outOfRange(sizeLabel, sizeText);
    if (size < 0.0)
        return negativeField(sizeLabel, sizeText);

    return EntryRange{qint64(position) - 1, qint64(size)};
}

std::optional<Failure> rangePastEnd(const EntryRange &range, qint64 archiveSize)
{
    const qint64 end = range.offset + range.size;
    if (end <= archiveSize)
        return std::nullopt;
    return Failure{RangePastEnd,
                   u"The entry's bytes run past the end of the archive: offset %1 and size %2 "
                   u"end at byte %3, but the archive holds %4 bytes."_s
                           .arg(range.offset).arg(range.size).arg(end).arg(archiveSize)};
}
