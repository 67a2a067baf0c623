#pragma once

#include "core/failure.h"

#include <QString>

#include <optional>
#include <variant>

// The bytes of the archive that an entry's "Offset:" and "Size:" texts describe.
struct EntryRange
{
    qint64 offset = 0;  // counted from 0
    qint64 size = 0;

    friend bool operator==(const EntryRange &, const EntryRange &) = default;
};

// The range the two texts give. The offset is read as a position counted from 1: the offset
// plus 1, rounded to the nearest integer, halves to the even one. The size is rounded the same
// way. Refused: a text that is not a number, a value outside the 32-bit range, a negative one.
std::variant<EntryRange, Failure> entryRange(const QString &offsetText, const QString &sizeText);

// Refuses a range that runs past the end of an archive of archiveSize bytes.
std::optional<Failure> rangePastEnd(const EntryRange &range, qint64 archiveSize);
