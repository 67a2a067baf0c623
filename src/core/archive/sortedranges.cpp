#include "core/archive/sortedranges.h"

#include <algorithm>

SortedRanges::SortedRanges(const EntryRecords &entries, std::optional<qint64> archiveSize)
{
    m_ranges.reserve(std::size_t(entries.count()));
    for (int entry = 0; entry < entries.count(); ++entry) {
        const ArcIndex::Record record = entries.record(entry);
        if (record.offset < 0 || record.size <= 0 || (archiveSize && record.offset >= *archiveSize))
            continue;
        const qint64 end = qint64(record.offset) + record.size;
        m_ranges.push_back({record.offset, archiveSize ? std::min(end, *archiveSize) : end, entry});
    }
    std::sort(m_ranges.begin(), m_ranges.end(), [](const Range &a, const Range &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.entry < b.entry;
    });
    m_furthest.reserve(m_ranges.size());
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        const bool further = i == 0 || m_ranges[i].end > m_ranges[m_furthest.back()].end;
        m_furthest.push_back(further ? i : m_furthest.back());
    }
}
