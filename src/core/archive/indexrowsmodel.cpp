/*
 * Keeps a sorted and filtered view of the source's entries in three vectors. sortEntries fills
 * m_order with every entry, chosenRows picks from it those that pass the folder and the pattern,
 * and m_rowOfEntry is the inverse of the m_rows that result. A new folder or pattern reuses
 * m_order; a new sort column or order rebuilds it first. Outside a reset, the rows change through
 * showRows, which carries the persistent indexes along.
 */
#include "core/archive/indexrowsmodel.h"

#include "core/archive/indextablemodel.h"

#include <algorithm>
#include <numeric>

IndexRowsModel::IndexRowsModel(IndexTableModel &source, QObject *parent)
    : QAbstractProxyModel(parent)
    , m_source(source)
{
    QAbstractProxyModel::setSourceModel(&source);
    // The first half of the source's reset begins this model's own; sourceReset ends it, once the
    // vectors fit the new entries.
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, &IndexRowsModel::beginResetModel);
    connect(&source, &QAbstractItemModel::modelReset, this, &IndexRowsModel::sourceReset);
    connect(&source, &QAbstractItemModel::dataChanged, this, &IndexRowsModel::sourceDataChanged);
    sortEntries();
    m_rows = chosenRows();
    // Sized by entries, not by rows: rows {2, 0} of three entries give {1, -1, 0}.
    m_rowOfEntry.assign(m_order.size(), -1);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        m_rowOfEntry[std::size_t(m_rows[row])] = int(row);
}

// Runs inside the reset begun by modelAboutToBeReset. A folder number belongs to the old tree, so
// the choice returns to the root; the typed pattern, sort column and order stay.
void IndexRowsModel::sourceReset()
{
    m_folder = 0;
    m_below = true;
    m_names.clear();
    sortEntries();
    m_rows = chosenRows();
    m_rowOfEntry.assign(m_order.size(), -1);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        m_rowOfEntry[std::size_t(m_rows[row])] = int(row);
    endResetModel();
}

void IndexRowsModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                       const QList<int> &roles)
{
    // An empty roles list means that every role may have changed. Sorting again matters only if
    // the sort column is among those changed, as when kinds arrive while the list is sorted by
    // type.
    if (m_sortColumn >= topLeft.column() && m_sortColumn <= bottomRight.column()
        && (roles.isEmpty() || roles.contains(IndexTableModel::SortRole))) {
        sortEntries();
        showRows(chosenRows());
    }
    // Neighbouring source rows may lie far apart here, so all shown rows are reported; the columns
    // are the same in both models.
    if (!m_rows.empty())
        emit dataChanged(index(0, topLeft.column()), index(rowCount() - 1, bottomRight.column()), roles);
}

void IndexRowsModel::setFolder(int folder, bool below)
{
    if (folder == m_folder && below == m_below)
        return;
    m_folder = folder;
    m_below = below;
    showRows(chosenRows());
}

void IndexRowsModel::setPattern(const QString &typed)
{
    m_pattern = NamePattern(typed);
    showRows(chosenRows());
}

void IndexRowsModel::sort(int column, Qt::SortOrder order)
{
    // Qt's views pass -1 for no sort column; it becomes column 0.
    m_sortColumn = std::clamp(column, 0, IndexTableModel::ColumnCount - 1);
    m_sortOrder = order;
    sortEntries();
    showRows(chosenRows());
}

namespace {

// Stable: equal keys keep the archive's order, in either direction.
template<typename Key>
void sortByKeys(std::vector<int> &order, const std::vector<Key> &keys, bool descending)
{
    // Descending swaps the operands instead of reversing the result, which would reverse ties too:
    // keys 5, 7, 5 give entries 1, 0, 2, not 1, 2, 0.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? keys[std::size_t(b)] < keys[std::size_t(a)]
                          : keys[std::size_t(a)] < keys[std::size_t(b)];
    });
}

} // namespace

// Numbers as numbers, texts case-folded, each read once.
void IndexRowsModel::sortEntries()
{
    const int entries = m_source.rowCount();
    m_order.resize(static_cast<std::size_t>(entries));
    // Starts from the archive's order each time, so ties do not keep the order of an earlier sort.
    std::iota(m_order.begin(), m_order.end(), 0);
    if (entries == 0)
        return;
    const auto key = [this](int entry) {
        return m_source.index(entry, m_sortColumn).data(IndexTableModel::SortRole);
    };
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    // The first entry's key decides for the whole column, so a column's sort values must all be
    // texts or all be numbers.
    if (key(0).typeId() == QMetaType::QString) {
        std::vector<QString> keys;
        keys.reserve(m_order.size());
        for (int entry = 0; entry < entries; ++entry)
            keys.push_back(key(entry).toString().toCaseFolded());
        sortByKeys(m_order, keys, descending);
    } else {
        std::vector<qint64> keys;
        keys.reserve(m_order.size());
        for (int entry = 0; entry < entries; ++entry)
            keys.push_back(key(entry).toLongLong());
        sortByKeys(m_order, keys, descending);
    }
}

// Walks m_order, so the chosen rows come out sorted without another sort.
std::vector<int> IndexRowsModel::chosenRows() const
{
    const bool all = m_folder == 0 && m_below;
    if (!m_pattern.isEmpty() && m_names.empty()) {
        m_names.reserve(m_order.size());
        for (int entry = 0; entry < int(m_order.size()); ++entry)
            m_names.push_back(m_source.entries().rowText(entry));
    }
    // Asking the source for its folders can set off its whole analysis; the root with everything
    // below it does without.
    const FolderTree *folders = all ? nullptr : &m_source.folders();
    std::vector<int> rows;
    rows.reserve(all ? m_order.size() : std::size_t(folders->entryCount(m_folder)));
    for (const int entry : m_order) {
        if (!all && !folders->holds(m_folder, entry, m_below))
            continue;
        if (!m_pattern.isEmpty() && !m_pattern.matches(m_names[std::size_t(entry)]))
            continue;
        rows.push_back(entry);
    }
    return rows;
}

void IndexRowsModel::showRows(std::vector<int> rows)
{
    // Must come before the persistent indexes are read: a selection model may create more of them
    // in answer to this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> entries;
    entries.reserve(std::size_t(before.size()));
    // Rows are turned into entries while m_rows is still the old list. If {0, 1, 2} becomes {2,
    // 0}, an index at row 2 moves to row 0 and one at row 1 becomes invalid.
    for (const QModelIndex &index : before)
        entries.push_back(m_rows[std::size_t(index.row())]);
    // Only entries shown until now can hold a row, so clearing these is enough.
    for (const int entry : m_rows)
        m_rowOfEntry[std::size_t(entry)] = -1;
    m_rows = std::move(rows);
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        m_rowOfEntry[std::size_t(m_rows[row])] = int(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = m_rowOfEntry[std::size_t(entries[std::size_t(i)])];
        after << (row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A number out of range gives -1, as an entry not shown does.
int IndexRowsModel::rowOf(int entry) const
{
    return entry >= 0 && std::size_t(entry) < m_rowOfEntry.size() ? m_rowOfEntry[std::size_t(entry)] : -1;
}

QModelIndex IndexRowsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex IndexRowsModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int IndexRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int IndexRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : IndexTableModel::ColumnCount;
}

QModelIndex IndexRowsModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return QModelIndex();
    return m_source.index(m_rows[std::size_t(proxyIndex.row())], proxyIndex.column());
}

QModelIndex IndexRowsModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    const int row = sourceIndex.isValid() ? rowOf(sourceIndex.row()) : -1;
    return row < 0 ? QModelIndex() : index(row, sourceIndex.column());
}

QVariant IndexRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The base looks a section up through the index at row 0, which is invalid when no row is
    // shown. Asking the source directly keeps the titles above an empty list.
    if (orientation == Qt::Horizontal)
        return m_source.headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}
