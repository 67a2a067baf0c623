#include "core/extract/entrytree.h"

#include <QVarLengthArray>

std::variant<EntryTree::Placed, EntryTree::InTheWay> EntryTree::add(int entry, const EntryName &name)
{
    const QStringList &parts = name.parts();
    QVarLengthArray<int, 16> path;  // the nodes met, below the folder extracted to
    // Nothing is added until the whole name is known to fit: a refused name makes nothing.
    int node = 0;
    qsizetype depth = 0;
    bool asGiven = true;  // every part met spelt as this name spells it
    QString key;
    for (; depth < parts.size(); ++depth) {
        key = EntryName::partKey(parts[depth]);
        const auto child = m_nodes[std::size_t(node)].children.constFind(key);
        if (child == m_nodes[std::size_t(node)].children.constEnd())
            break;
        node = *child;
        path.append(node);
        const Node &met = m_nodes[std::size_t(node)];
        const bool isFile = met.file >= 0;
        if (isFile != (depth == parts.size() - 1))
            return InTheWay{met.entry, spelled(path), isFile};
        asGiven = asGiven && met.spelling == parts[depth];
    }
    for (qsizetype added = depth; added < parts.size(); ++added) {
        if (added > depth)
            key = EntryName::partKey(parts[added]);
        const int child = int(m_nodes.size());
        const bool last = added == parts.size() - 1;
        const int parentFolder = m_nodes[std::size_t(node)].folder;
        int folder = parentFolder;
        if (!last) {
            folder = int(m_folders.size());
            m_folders.push_back({parentFolder, parts[added]});
        }
        m_nodes.push_back({parts[added], entry, last ? m_files++ : -1, folder, {}});
        m_nodes[std::size_t(node)].children.insert(key, child);
        node = child;
        path.append(node);
    }
    const Node &file = m_nodes[std::size_t(node)];
    return Placed{file.file, file.folder, asGiven ? name : EntryName(spelled(path))};
}

QStringList EntryTree::spelled(const QVarLengthArray<int, 16> &path) const
{
    QStringList parts;
    parts.reserve(path.size());
    for (const int node : path)
        parts << m_nodes[std::size_t(node)].spelling;
    return parts;
}
