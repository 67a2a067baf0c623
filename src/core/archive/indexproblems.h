#pragma once

#include "core/archive/entryrecords.h"

#include <QString>

#include <vector>

// What is wrong with the entries of one load, found for all of them at once: a range that runs
// past the end of the archive, a negative offset or size, a range that shares bytes with
// another entry's, a name that Extract refuses, and a name that leads to the same file as an
// earlier entry's, as Extract sees it (on Windows without regard to case): extracting both, the
// later one replaces the earlier one's file. An entry of size 0 shares no bytes.
class IndexProblems
{
public:
    IndexProblems() = default;
    // For entries read from an archive of archiveSize bytes.
    IndexProblems(const EntryRecords &entries, qint64 archiveSize);

    // The number of entries with at least one problem.
    int count() const;
    // The problems of entry, in [0, entries.count()), one sentence each; empty when it has
    // none. Another entry is named by its number, counted from 1, and its "Filename:" text.
    QString text(int entry) const;

private:
    enum Flag : quint8 {
        PastEnd = 1,
        NegativeOffset = 2,
        NegativeSize = 4,
        NameRefused = 8,
    };
    struct Found
    {
        quint8 flags = 0;
        int overlapping = -1;  // one entry it shares bytes with
        int sameFile = -1;     // the first earlier entry that names the same file
    };

    void findOverlaps();
    void findRefusedAndSameNames();
    QString entryName(int entry) const;

    EntryRecords m_entries;
    qint64 m_archiveSize = 0;
    std::vector<Found> m_found;  // by entry
};
