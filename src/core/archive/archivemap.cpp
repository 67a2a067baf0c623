/*
 * Divides an archive's bytes into consecutive segments and answers which entries cover a given
 * stretch. The constructor does the work once: SortedRanges orders the entries' ranges by where
 * they begin, and layOut sweeps over them to build the segments. The queries only read what was
 * built.
 */
#include "core/archive/archivemap.h"

#include <algorithm>
#include <numeric>
#include <set>

// m_archiveSize has to be initialised before m_sorted, which is given the corrected value. A
// negative size becomes 0 and leaves no segments.
ArchiveMap::ArchiveMap(const EntryRecords &entries, qint64 archiveSize)
    : m_archiveSize(std::max<qint64>(archiveSize, 0))
    , m_sorted(entries, m_archiveSize)
    , m_rangeOfEntry(std::size_t(entries.count()), -1)
{
    for (std::size_t i = 0; i < m_sorted.ranges().size(); ++i)
        m_rangeOfEntry[std::size_t(m_sorted.ranges()[i].entry)] = int(i);
    layOut(ArcIndex::recordOffset(entries.count()));
}

// One sweep from the first byte to the last, with the ranges that cover the present byte by
// their ends.
void ArchiveMap::layOut(qint64 indexEnd)
{
    // With two entries the index ends at 168. In an archive of 300 bytes with A at 168 to 250 and
    // B at 200 to 300, the segments are index 0 to 168, A to 200, an overlap to 250 that names A,
    // and B to 300.
    const std::vector<SortedRanges::Range> &ranges = m_sorted.ranges();
    std::set<std::pair<qint64, int>> covering;
    std::size_t next = 0;
    qint64 at = 0;
    while (at < m_archiveSize) {
        for (; next < ranges.size() && ranges[next].begin <= at; ++next)
            covering.insert({ranges[next].end, ranges[next].entry});
        while (!covering.empty() && covering.begin()->first <= at)
            covering.erase(covering.begin());
        // Ranges beginning or ending at or before this byte are already dealt with, so each
        // candidate for stop lies beyond at, and the loop always moves forward.
        qint64 stop = m_archiveSize;
        if (next < ranges.size())
            stop = std::min(stop, ranges[next].begin);
        if (!covering.empty())
            stop = std::min(stop, covering.begin()->first);
        if (at < indexEnd)
            stop = std::min(stop, indexEnd);

        Segment segment{at, stop, at < indexEnd ? Kind::Index : Kind::Gap};
        if (!covering.empty()) {
            segment.kind = covering.size() > 1 ? Kind::Overlap : Kind::Entry;
            segment.entry = covering.begin()->second;
        }
        // Joins pieces that were cut without a visible change, such as one entry that runs across
        // the end of the index.
        if (!m_segments.empty() && m_segments.back().kind == segment.kind
            && m_segments.back().entry == segment.entry)
            m_segments.back().end = stop;
        else
            m_segments.push_back(segment);
        at = stop;
    }
}

qint64 ArchiveMap::gapBytes() const
{
    return std::accumulate(m_segments.cbegin(), m_segments.cend(), qint64(0),
                           [](qint64 sum, const Segment &segment) {
                               return segment.kind == Kind::Gap ? sum + segment.end - segment.begin : sum;
                           });
}

std::optional<std::pair<qint64, qint64>> ArchiveMap::entryBytes(int entry) const
{
    if (entry < 0 || std::size_t(entry) >= m_rangeOfEntry.size())
        return std::nullopt;
    const int index = m_rangeOfEntry[std::size_t(entry)];
    if (index < 0)
        return std::nullopt;
    const SortedRanges::Range &range = m_sorted.ranges()[std::size_t(index)];
    return std::pair{range.begin, range.end};
}

std::vector<int> ArchiveMap::entriesIn(qint64 begin, qint64 end) const
{
    std::vector<int> found;
    // The ranges that begin before end, from the last back while any of them reaches begin.
    const std::vector<SortedRanges::Range> &ranges = m_sorted.ranges();
    // Finds the first range that begins at or after end; it and those behind it cannot cover the
    // stretch.
    auto i = std::lower_bound(ranges.cbegin(), ranges.cend(), end,
                              [](const SortedRanges::Range &range, qint64 byte) {
                                  return range.begin < byte;
                              });
    while (i != ranges.cbegin()) {
        --i;
        // A range further back may be longer than this one, so its own end is no reason to stop.
        // The furthest end of all ranges up to here is: once that is not past begin, no earlier
        // range can reach it.
        if (m_sorted.furthestUpTo(std::size_t(i - ranges.cbegin())).end <= begin)
            break;
        if (i->end > begin)
            found.push_back(i->entry);
    }
    std::sort(found.begin(), found.end());
    return found;
}
