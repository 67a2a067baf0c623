#pragma once

#include "core/archive/archivemap.h"
#include "core/archive/entryrecords.h"

// What the index of one load adds up to.
struct IndexSums
{
    int entries = 0;
    qint64 sizes = 0;        // of every entry; a negative size counts as none
    qint64 archiveSize = 0;
    qint64 uncovered = 0;    // the bytes after the index that no entry covers
    friend bool operator==(const IndexSums &, const IndexSums &) = default;
};

// The sums of entries, laid out in map.
IndexSums indexSums(const EntryRecords &entries, const ArchiveMap &map);
