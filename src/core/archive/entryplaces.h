#pragma once

#include "core/archive/entryrecords.h"
#include "core/extract/entrytree.h"

#include <utility>
#include <vector>

// Where the entries of one load go when all of them are extracted in their order, as
// extraction takes their names (EntryName, EntryTree): the file each one writes and the folder
// it lies in, or why it makes nothing: its name is refused, or a file or folder of an earlier
// entry is in its way. Found for all entries at once.
class EntryPlaces
{
public:
    EntryPlaces() = default;
    explicit EntryPlaces(const EntryRecords &entries);

    int count() const { return int(m_places.size()); }
    // For entry in [0, count()): the file it writes, entries that write one file sharing its
    // number; -1 for one that makes nothing.
    int file(int entry) const { return m_places[std::size_t(entry)].file; }
    // The folder its file lies in, by its number in folders(); -1 for one that makes nothing.
    int folder(int entry) const { return m_places[std::size_t(entry)].folder; }
    bool isRefused(int entry) const { return m_places[std::size_t(entry)].refused; }
    // What an earlier entry makes where entry needs another kind of thing; null when nothing
    // is in its way.
    const EntryTree::InTheWay *inTheWay(int entry) const;
    // Every entry that something is in the way of, with what, in entry order.
    const std::vector<std::pair<int, EntryTree::InTheWay>> &blocked() const { return m_blocked; }
    // The folders the files lie in and those above them: folder 0 is the folder extracted to.
    const std::vector<EntryTree::Folder> &folders() const { return m_folders; }

private:
    struct Place
    {
        int file = -1;
        int folder = -1;
        bool refused = false;
    };

    std::vector<Place> m_places;  // by entry
    std::vector<std::pair<int, EntryTree::InTheWay>> m_blocked;
    std::vector<EntryTree::Folder> m_folders{EntryTree::Folder{}};
};
