/*
 * Adds up the entries' sizes in 64 bits and takes the other totals from the map.
 */
#include "core/archive/indexsums.h"

IndexSums indexSums(const EntryRecords &entries, const ArchiveMap &map)
{
    IndexSums sums{entries.count(), 0, map.archiveSize(), map.gapBytes()};
    for (int entry = 0; entry < entries.count(); ++entry)
        sums.sizes += std::max(entries.record(entry).size, 0);
    return sums;
}
