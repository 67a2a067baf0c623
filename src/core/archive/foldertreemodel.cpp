#include "core/archive/foldertreemodel.h"

#include "core/archive/indextablemodel.h"
#include "core/text/counttext.h"
#include "core/text/fieldtext.h"

using namespace Qt::StringLiterals;

FolderTreeModel::FolderTreeModel(const IndexTableModel &source, QObject *parent)
    : QAbstractItemModel(parent)
    , m_source(source)
{
    connect(&source, &QAbstractItemModel::modelAboutToBeReset, this, &FolderTreeModel::beginResetModel);
    connect(&source, &QAbstractItemModel::modelReset, this, &FolderTreeModel::endResetModel);
    connect(&source, &IndexTableModel::entriesAboutToBeRenamed, this, &FolderTreeModel::beginResetModel);
    connect(&source, &IndexTableModel::entriesRenamed, this, &FolderTreeModel::endResetModel);
}

QModelIndex FolderTreeModel::folderIndex(int folder, int column) const
{
    return createIndex(m_source.folders().row(folder), column, quintptr(folder));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return folderIndex(0, column);
    const int folder = int(parent.internalId());
    return folderIndex(m_source.folders().children(folder)[std::size_t(row)], column);
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const int parent = m_source.folders().parent(int(child.internalId()));
    return parent < 0 ? QModelIndex() : folderIndex(parent);
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 1;
    if (parent.column() != NameColumn)
        return 0;
    return int(m_source.folders().children(int(parent.internalId())).size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const FolderTree &folders = m_source.folders();
    const int folder = int(index.internalId());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return folder == 0 ? u"All entries"_s : shownText(folders.name(folder));
        case EntriesColumn:
            return countText(folders.entryCount(folder));
        case SizeColumn:
            return sizeText(folders.byteCount(folder));
        }
        return QVariant();
    case Qt::ToolTipRole:
        if (index.column() == SizeColumn)
            return u"%1 bytes"_s.arg(countText(folders.byteCount(folder)));
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == NameColumn)
            return QVariant();
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case FolderRole:
        return folder;
    default:
        return QVariant();
    }
}

QVariant FolderTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QString Titles[ColumnCount] = {u"Folder"_s, u"Entries"_s, u"Size"_s};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractItemModel::headerData(section, orientation, role);
    return Titles[section];
}
