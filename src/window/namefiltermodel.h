#pragma once

#include "core/text/namepattern.h"

#include <QSortFilterProxyModel>

#include <vector>

// The rows of its source whose text in filterKeyColumn() (filterRole()) the pattern typed to
// find entries finds (NamePattern), sorted as a QSortFilterProxyModel sorts. The texts are
// read from the source once, at the first find, and again after the source's rows change: a
// keystroke costs the matching alone.
class NameFilterModel final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NameFilterModel)

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setSourceModel(QAbstractItemModel *source) override;
    void setPattern(const QString &typed);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    NamePattern m_pattern;
    mutable std::vector<QString> m_names;  // by source row; empty until a find needs them
};
