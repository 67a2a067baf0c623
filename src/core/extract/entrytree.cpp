#include "core/extract/entrytree.h"

std::variant<EntryTree::Placed, EntryTree::InTheWay> EntryTree::add(int entry, const EntryName &name)
{
    const QStringList &parts = name.parts();
    std::vector<int> path;  // the nodes met, below the folder extracted to
    path.reserve(std::size_t(parts.size()));
    QStringList keys;
    keys.reserve(parts.size());
    // Nothing is added until the whole name is known to fit: a refused name makes nothing.
    int node = 0;
    qsizetype depth = 0;
    for (; depth < parts.size(); ++depth) {
        keys << EntryName::partKey(parts[depth]);
        const auto child = m_nodes[std::size_t(node)].children.constFind(keys.back());
        if (child == m_nodes[std::size_t(node)].children.constEnd())
            break;
        node = *child;
        path.push_back(node);
        const bool last = depth == parts.size() - 1;
        const bool isFile = m_nodes[std::size_t(node)].file >= 0;
        if (isFile != last)
            return InTheWay{m_nodes[std::size_t(node)].entry, spelled(path), isFile};
    }
    if (depth == parts.size()) {
        const Node &file = m_nodes[std::size_t(node)];
        return Placed{file.file, EntryName(spelled(path))};
    }
    for (; depth < parts.size(); ++depth) {
        if (keys.size() == depth)
            keys << EntryName::partKey(parts[depth]);
        const int child = int(m_nodes.size());
        const bool last = depth == parts.size() - 1;
        m_nodes.push_back({parts[depth], entry, last ? m_files++ : -1, {}});
        m_nodes[std::size_t(node)].children.insert(keys[depth], child);
        node = child;
        path.push_back(node);
    }
    return Placed{m_nodes[std::size_t(node)].file, EntryName(spelled(path))};
}

QStringList EntryTree::spelled(const std::vector<int> &path) const
{
    QStringList parts;
    parts.reserve(qsizetype(path.size()));
    for (const int node : path)
        parts << m_nodes[std::size_t(node)].spelling;
    return parts;
}
