#pragma once

#include "core/archive/entryrecords.h"

#include <QAbstractListModel>

// The rows of the entry list: row k is entry k of one load. Its text (Qt::DisplayRole, which
// is also what a screen reader announces) is the entry's captured "Filename:" text, with a
// control character written as its code, as messages write it (shownText()); its item
// data (ColumnRole) is the entry's column in the entry table. Texts are made when a view asks
// for them, so a view shows thousands of rows for the cost of the few on screen.
class EntryListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryListModel)

public:
    // What leads from a row, or a row of a model over this one, to its entry.
    static constexpr int ColumnRole = Qt::UserRole;

    explicit EntryListModel(QObject *parent = nullptr);

    // The rows become those of entries, in one reset.
    void setEntries(EntryRecords entries);
    // The same entries with their names decoded another way: the rows stay, and a view's
    // selection with them; their texts change.
    void renameEntries(EntryRecords entries);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Rows can be dragged out; what a drag carries is made by the view's owner.
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    EntryRecords m_entries;
};
