#pragma once

#include "core/archive/entryplaces.h"
#include "core/archive/entryrecords.h"

#include <QString>

#include <vector>

// The folders of one load's entries as extracting them all makes them (EntryPlaces), as a
// tree: each folder with its sub-folders in the order of their names (without regard to case),
// and the entries and bytes in it and below it. Folder 0, the root, is the folder extracted
// to; the entries that make nothing, their names refused or something in their way, lie in it
// too, so that it holds every entry.
class FolderTree
{
public:
    FolderTree() = default;
    FolderTree(const EntryRecords &entries, const EntryPlaces &places);

    // The folders, 0 the root; the others numbered as EntryPlaces numbers them.
    int count() const { return int(m_folders.size()); }
    // -1 for the root.
    int parent(int folder) const { return m_folders[std::size_t(folder)].parent; }
    // As the first entry that makes it spells it; empty for the root.
    const QString &name(int folder) const { return m_folders[std::size_t(folder)].name; }
    const std::vector<int> &children(int folder) const { return m_folders[std::size_t(folder)].children; }
    // Its place among its parent's children; 0 for the root.
    int row(int folder) const { return m_folders[std::size_t(folder)].row; }
    // The entries in it and below it, and the sum of their sizes (a negative size counts as
    // none).
    int entryCount(int folder) const { return m_folders[std::size_t(folder)].entries; }
    qint64 byteCount(int folder) const { return m_folders[std::size_t(folder)].bytes; }

    // The folder the entry's file lies in; the root for one that makes nothing.
    int folderOf(int entry) const { return m_folderOfEntry[std::size_t(entry)]; }
    // Whether entry lies in folder, or, with below, in a folder below it.
    bool holds(int folder, int entry, bool below) const;

private:
    struct Folder
    {
        int parent = -1;
        QString name;
        std::vector<int> children;
        int row = 0;
        int first = 0;  // its number in the order of a walk down the tree, itself first
        int end = 0;    // past the last number of the folders below it
        int entries = 0;
        qint64 bytes = 0;
    };

    std::vector<Folder> m_folders;
    std::vector<int> m_folderOfEntry;
};
