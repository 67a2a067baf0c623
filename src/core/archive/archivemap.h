#pragma once

#include "core/archive/entryrecords.h"
#include "core/archive/sortedranges.h"

#include <optional>
#include <utility>
#include <vector>

// The bytes of an archive from the first to the last, as its index lays them out: the index
// itself, the range of each entry, the bytes after the index that no entry covers (gaps), and
// those that two or more entries cover (overlaps). Ranges end at the archive's end; a negative
// offset or size, or a size of 0, covers nothing. An entry's bytes inside the index are shown
// as the entry's.
class ArchiveMap
{
public:
    enum class Kind { Index, Entry, Gap, Overlap };

    struct Segment
    {
        qint64 begin = 0;
        qint64 end = 0;  // past the last byte
        Kind kind = Kind::Gap;
        // The one entry of an Entry; of the entries of an Overlap, the one that ends first
        // (the lowest of those); -1 otherwise.
        int entry = -1;
        friend bool operator==(const Segment &, const Segment &) = default;
    };

    ArchiveMap() = default;
    // For entries read from an archive of archiveSize bytes.
    ArchiveMap(const EntryRecords &entries, qint64 archiveSize);

    qint64 archiveSize() const { return m_archiveSize; }
    // Every byte of the archive in one of them, in byte order; neighbours differ in kind or
    // entry.
    const std::vector<Segment> &segments() const { return m_segments; }
    // The bytes after the index that no entry covers.
    qint64 gapBytes() const;

    // The bytes of entry within the archive, from its first to past its last; none when it
    // covers nothing.
    std::optional<std::pair<qint64, qint64>> entryBytes(int entry) const;
    // The entries that cover any of the bytes from begin to end, in entry order.
    std::vector<int> entriesIn(qint64 begin, qint64 end) const;

private:
    void layOut(qint64 indexEnd);

    qint64 m_archiveSize = 0;
    SortedRanges m_sorted;
    std::vector<int> m_rangeOfEntry;  // into m_sorted's, -1 for an entry that covers nothing
    std::vector<Segment> m_segments;
};
