#pragma once

#include "core/archive/archivemap.h"
#include "core/archive/entryrecords.h"
#include "core/archive/indexproblems.h"
#include "core/archive/indexsums.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

// The rows of the index window: row k is entry k of one load, with its number counted from 1,
// its "Filename:" text (control characters written as their codes), offset, size, end (offset
// + size), UNK1, UNK2 and UNK3 in the texts of the detail fields, and its problems. SortRole gives what a column sorts by: numbers as
// numbers, the name as its text. What the window shows beside the rows, the sums and the map,
// is found with the problems, once per load.
class IndexTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndexTableModel)

public:
    enum Column : int {
        NumberColumn,
        NameColumn,
        OffsetColumn,
        SizeColumn,
        EndColumn,
        Unk1Column,
        Unk2Column,
        Unk3Column,
        ProblemColumn,
        ColumnCount
    };
    static constexpr int SortRole = Qt::UserRole;

    explicit IndexTableModel(QObject *parent = nullptr);

    // The rows become those of entries, read from an archive of archiveSize bytes, in one reset.
    void setEntries(EntryRecords entries, qint64 archiveSize);

    const EntryRecords &entries() const { return m_entries; }
    // Found once for each load, when first asked for: a load that no one looks at the index of
    // costs nothing more.
    const IndexProblems &problems() const { return analysis().problems; }
    const ArchiveMap &map() const { return analysis().map; }
    const IndexSums &sums() const { return analysis().sums; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Rows can be dragged out: their entries, extracted at the drop.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString text(int entry, int column) const;
    QVariant sortValue(int entry, int column) const;

    struct Analysis
    {
        IndexProblems problems;
        ArchiveMap map;
        IndexSums sums;
    };
    const Analysis &analysis() const;

    EntryRecords m_entries;
    qint64 m_archiveSize = 0;
    mutable std::optional<Analysis> m_analysis;
    // Decoded once, when the names are first sorted by: a sort compares each name many times.
    mutable std::vector<QString> m_sortNames;
};
