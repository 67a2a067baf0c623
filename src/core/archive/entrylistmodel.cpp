#include "core/archive/entrylistmodel.h"

#include "core/text/fieldtext.h"

EntryListModel::EntryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void EntryListModel::setEntries(EntryRecords entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void EntryListModel::renameEntries(EntryRecords entries)
{
    Q_ASSERT(entries.count() == m_entries.count());
    m_entries = std::move(entries);
    if (m_entries.count() > 0)
        emit dataChanged(index(0), index(m_entries.count() - 1), {Qt::DisplayRole});
}

int EntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_entries.count();
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return shownText(m_entries.rowText(index.row()));
    case ColumnRole:
        return m_entries.column(index.row());
    default:
        return QVariant();
    }
}
