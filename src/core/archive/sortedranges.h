#pragma once

#include "core/archive/entryrecords.h"

#include <optional>
#include <vector>

// The byte ranges of the entries that cover any bytes (an offset of 0 or more and a size above
// 0), in the order of their beginnings, entry order among equal ones, each with the range of
// the furthest end of those up to it: what a sweep from the first byte to the last finds
// overlaps by, and what finds the ranges that reach a byte.
class SortedRanges
{
public:
    struct Range
    {
        qint64 begin;
        qint64 end;  // past the last byte
        int entry;
    };

    SortedRanges() = default;
    // Clipped to an archive of archiveSize bytes, ranges end at its end, and those that begin
    // past it cover nothing; else they stand as the index gives them.
    explicit SortedRanges(const EntryRecords &entries,
                          std::optional<qint64> archiveSize = std::nullopt);

    const std::vector<Range> &ranges() const { return m_ranges; }
    // Of the ranges up to and including index, the one that ends furthest; the first of those
    // that end there.
    const Range &furthestUpTo(std::size_t index) const
    {
        return m_ranges[m_furthest[index]];
    }

private:
    std::vector<Range> m_ranges;
    std::vector<std::size_t> m_furthest;
};
