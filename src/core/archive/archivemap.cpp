#include "core/archive/archivemap.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <set>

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
    const std::vector<SortedRanges::Range> &ranges = m_sorted.ranges();
    std::set<std::pair<qint64, int>> covering;
    std::size_t next = 0;
    qint64 at = 0;
    while (at < m_archiveSize) {
        for (; next < ranges.size() && ranges[next].begin <= at; ++next)
            covering.insert({ranges[next].end, ranges[next].entry});
        while (!covering.empty() && covering.begin()->first <= at)
            covering.erase(covering.begin());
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

std::vector<ArchiveMap::Segment> ArchiveMap::pixels(int width) const
{
    std::vector<Segment> shown;
    if (m_archiveSize == 0 || width <= 0)
        return shown;
    shown.reserve(std::size_t(width));
    std::size_t first = 0;  // the first segment that reaches into the present pixel
    for (int x = 0; x < width; ++x) {
        const auto [begin, end] = pixelBytes(x, width);
        while (m_segments[first].end <= begin)
            ++first;

        std::array<qint64, 4> bytesOfKind{};
        Segment pixel{begin, end, Kind::Gap};
        qint64 mostOfAnEntry = 0;
        const Segment *overlap = nullptr;
        for (std::size_t i = first; i < m_segments.size() && m_segments[i].begin < end; ++i) {
            const Segment &segment = m_segments[i];
            const qint64 bytes = std::min(segment.end, end) - std::max(segment.begin, begin);
            bytesOfKind[std::size_t(segment.kind)] += bytes;
            if (segment.kind == Kind::Overlap && !overlap)
                overlap = &segment;
            if (segment.kind == Kind::Entry && bytes > mostOfAnEntry) {
                mostOfAnEntry = bytes;
                pixel.entry = segment.entry;
            }
        }
        if (overlap) {
            pixel.kind = Kind::Overlap;
            pixel.entry = overlap->entry;
        } else {
            const auto most = std::max_element(bytesOfKind.cbegin(), bytesOfKind.cend());
            pixel.kind = Kind(most - bytesOfKind.cbegin());
            if (pixel.kind != Kind::Entry)
                pixel.entry = -1;
        }
        shown.push_back(pixel);
    }
    return shown;
}

std::optional<std::pair<int, int>> ArchiveMap::entryPixels(int entry, int width) const
{
    if (entry < 0 || std::size_t(entry) >= m_rangeOfEntry.size() || width <= 0)
        return std::nullopt;
    const int index = m_rangeOfEntry[std::size_t(entry)];
    if (index < 0)
        return std::nullopt;
    const SortedRanges::Range &range = m_sorted.ranges()[std::size_t(index)];
    // The first pixel whose bytes reach past the range's begin, and the one before the first
    // whose bytes begin at its end or later; pixels' bytes grow with x.
    const auto firstPixel = [width](auto holds) {
        int low = 0;
        int high = width;
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (holds(mid))
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    };
    const int first = firstPixel([&](int x) { return pixelBytes(x, width).second > range.begin; });
    const int after = firstPixel([&](int x) { return pixelBytes(x, width).first >= range.end; });
    return std::pair{first, after - 1};
}

std::pair<qint64, qint64> ArchiveMap::pixelBytes(int x, int width) const
{
    const qint64 begin = x * m_archiveSize / width;
    return {begin, std::max((x + 1) * m_archiveSize / width, begin + 1)};
}

std::vector<int> ArchiveMap::entriesIn(qint64 begin, qint64 end) const
{
    std::vector<int> found;
    // The ranges that begin before end, from the last back while any of them reaches begin.
    const std::vector<SortedRanges::Range> &ranges = m_sorted.ranges();
    auto i = std::lower_bound(ranges.cbegin(), ranges.cend(), end,
                              [](const SortedRanges::Range &range, qint64 byte) {
                                  return range.begin < byte;
                              });
    while (i != ranges.cbegin()) {
        --i;
        if (m_sorted.furthestUpTo(std::size_t(i - ranges.cbegin())).end <= begin)
            break;
        if (i->end > begin)
            found.push_back(i->entry);
    }
    std::sort(found.begin(), found.end());
    return found;
}
