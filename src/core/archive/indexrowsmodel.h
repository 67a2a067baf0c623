#pragma once

#include "core/text/namepattern.h"

#include <QAbstractProxyModel>

#include <vector>

class IndexTableModel;

// The rows of the index window's table: of the entries of an IndexTableModel, those of one
// folder of its FolderTree (with or without those below it) whose names a text typed to find
// entries finds (NamePattern), sorted by a column as its SortRole tells (texts without regard
// to case), entries of equal values in the archive's order. Choosing another folder, text or
// order is a change of the layout: the selected rows that stay stay selected. The source's
// reset shows the root, all entries, again. A change takes a pass over the entries; only a
// new order sorts them.
class IndexRowsModel final : public QAbstractProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndexRowsModel)

public:
    // source must outlive the model.
    explicit IndexRowsModel(IndexTableModel &source, QObject *parent = nullptr);

    // The entries that lie in folder, or with below in it and in the folders below it.
    void setFolder(int folder, bool below);
    int folder() const { return m_folder; }
    bool below() const { return m_below; }
    void setPattern(const QString &typed);

    // The entry of row, and the row of entry; -1 for an entry not shown.
    int entryAt(int row) const { return m_rows[std::size_t(row)]; }
    int rowOf(int entry) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sourceReset();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                           const QList<int> &roles);
    void sortEntries();
    std::vector<int> chosenRows() const;
    // Shows rows, keeping the persistent indexes of the entries that stay.
    void showRows(std::vector<int> rows);

    IndexTableModel &m_source;
    int m_folder = 0;
    bool m_below = true;
    NamePattern m_pattern;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_order;       // every entry, in the order sorted by
    std::vector<int> m_rows;        // the entries shown, in that order
    std::vector<int> m_rowOfEntry;  // -1 for those not shown
    mutable std::vector<QString> m_names;  // by entry, once a text is typed
};
