#pragma once

#include "core/archive/entryplaces.h"
#include "core/archive/entryrecords.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

// What is wrong with the entries of one load, found for all of them at once: a range that runs
// past the end of the archive, a negative offset or size, a range that shares bytes with the
// index or with other entries' ranges (each of those named, the first few by name), a name that
// Extract refuses, and, as extracting them all would place them (EntryPlaces), a name that leads
// to the same file as an earlier entry's (the later one replaces it) and names where one
// entry's file stands where another needs a folder ("x" and "x\y", in either order): both are
// told of it, and which one is written. An entry of size 0 shares no bytes.
class IndexProblems
{
public:
    // At most this many other entries are named in one sentence; "and N more" counts the rest.
    static constexpr int NamedEntries = 3;

    IndexProblems() = default;
    // For entries read from an archive of archiveSize bytes, placed as places tells.
    IndexProblems(const EntryRecords &entries, qint64 archiveSize, const EntryPlaces &places);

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
        OverlapsIndex = 16,
    };
    struct Found
    {
        quint8 flags = 0;
        int overlaps = 0;  // how many other entries' ranges share bytes with its range
        std::array<int, NamedEntries> overlapping{-1, -1, -1};  // the first of them by offset
        int sameFile = -1;  // the first earlier entry that names the same file
    };

    void findOverlaps();
    void findSameFiles(const EntryPlaces &places);
    bool hasProblem(int entry) const;
    QString entryName(int entry) const;
    QString entryList(const std::vector<int> &named, int count) const;
    QStringList inTheWaySentences(int entry) const;

    EntryRecords m_entries;
    qint64 m_archiveSize = 0;
    std::vector<Found> m_found;  // by entry
    // The entries that an earlier entry's file or folder is in the way of, by entry.
    std::vector<std::pair<int, EntryTree::InTheWay>> m_blocked;
    // Indices into m_blocked, by the earlier entry that is in the way, then in list order.
    std::vector<std::size_t> m_blockedByEarlier;
};
