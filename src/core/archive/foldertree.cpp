#include "core/archive/foldertree.h"

#include <algorithm>

FolderTree::FolderTree(const EntryRecords &entries, const EntryPlaces &places)
    : m_folderOfEntry(std::size_t(entries.count()), 0)
{
    const std::vector<EntryTree::Folder> &made = places.folders();
    m_folders.reserve(made.size());
    for (const EntryTree::Folder &folder : made)
        m_folders.push_back({folder.parent, folder.name, {}, 0, 0, 0, 0, 0});
    // A folder is made after the one it lies in.
    for (std::size_t folder = 1; folder < m_folders.size(); ++folder)
        m_folders[std::size_t(m_folders[folder].parent)].children.push_back(int(folder));
    for (Folder &folder : m_folders) {
        std::stable_sort(folder.children.begin(), folder.children.end(), [this](int a, int b) {
            return QString::compare(m_folders[std::size_t(a)].name, m_folders[std::size_t(b)].name,
                                    Qt::CaseInsensitive) < 0;
        });
        for (std::size_t row = 0; row < folder.children.size(); ++row)
            m_folders[std::size_t(folder.children[row])].row = int(row);
    }

    for (int entry = 0; entry < entries.count(); ++entry) {
        const int folder = std::max(places.folder(entry), 0);
        m_folderOfEntry[std::size_t(entry)] = folder;
        Folder &in = m_folders[std::size_t(folder)];
        ++in.entries;
        in.bytes += std::max(entries.record(entry).size, 0);
    }

    // Down the tree, each folder numbered before those below it; then up again, each adding
    // its sums to its parent's.
    std::vector<int> walk;
    walk.reserve(m_folders.size());
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int folder = pending.back();
        pending.pop_back();
        m_folders[std::size_t(folder)].first = int(walk.size());
        walk.push_back(folder);
        const std::vector<int> &children = m_folders[std::size_t(folder)].children;
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    for (auto folder = walk.rbegin(); folder != walk.rend(); ++folder) {
        Folder &below = m_folders[std::size_t(*folder)];
        below.end = std::max(below.end, below.first + 1);
        if (below.parent < 0)
            continue;
        Folder &parent = m_folders[std::size_t(below.parent)];
        parent.entries += below.entries;
        parent.bytes += below.bytes;
        parent.end = std::max(parent.end, below.end);
    }
}

bool FolderTree::holds(int folder, int entry, bool below) const
{
    const int in = m_folderOfEntry[std::size_t(entry)];
    if (!below)
        return in == folder;
    const Folder &outer = m_folders[std::size_t(folder)];
    const int first = m_folders[std::size_t(in)].first;
    return first >= outer.first && first < outer.end;
}
