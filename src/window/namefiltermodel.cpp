#include "window/namefiltermodel.h"

void NameFilterModel::setSourceModel(QAbstractItemModel *source)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    m_names.clear();
    // Before the rows change: the filter runs again on the new ones as they come. Connected
    // before the proxy's own, which filters changed rows as soon as it hears of them.
    if (source) {
        const auto forget = [this] { m_names.clear(); };
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
        connect(source, &QAbstractItemModel::dataChanged, this, forget);
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void NameFilterModel::setPattern(const QString &typed)
{
    m_pattern = NamePattern(typed);
    invalidateRowsFilter();
}

bool NameFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_pattern.isEmpty())
        return true;
    if (m_names.empty()) {
        const int rows = sourceModel()->rowCount(sourceParent);
        m_names.reserve(std::size_t(rows));
        for (int row = 0; row < rows; ++row) {
            m_names.push_back(sourceModel()->index(row, filterKeyColumn(), sourceParent)
                                      .data(filterRole())
                                      .toString());
        }
    }
    return m_pattern.matches(m_names[std::size_t(sourceRow)]);
}
