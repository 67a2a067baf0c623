#pragma once

#include <QAbstractItemModel>

class IndexTableModel;

// The folder tree of the index window, over the FolderTree of an IndexTableModel: one item at
// the top, "All entries", the folder extracted to, with every folder below it, each with its
// name, the number of entries in it and below it, and the sum of their sizes. It follows the
// source's resets.
class FolderTreeModel final : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FolderTreeModel)

public:
    enum Column : int { NameColumn, EntriesColumn, SizeColumn, ColumnCount };
    // The folder's number in the FolderTree.
    static constexpr int FolderRole = Qt::UserRole;

    // source must outlive the model.
    explicit FolderTreeModel(const IndexTableModel &source, QObject *parent = nullptr);

    // The item of folder, in column.
    QModelIndex folderIndex(int folder, int column = NameColumn) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const IndexTableModel &m_source;
};
