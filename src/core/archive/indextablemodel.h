#pragma once

#include "core/archive/archivemap.h"
#include "core/archive/entrykind.h"
#include "core/archive/entryplaces.h"
#include "core/archive/entryrecords.h"
#include "core/archive/foldertree.h"
#include "core/archive/indexproblems.h"
#include "core/archive/indexsums.h"
#include "core/platform/filestamp.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>
#include <vector>

class KindSniffer;

// The rows of the index window: row k is entry k of one load, with its number counted from 1,
// its "Filename:" text (control characters written as their codes), the kind of its data, offset, size, end (offset + size), UNK1, UNK2 and
// UNK3 in the texts of the detail fields, and its problems. SortRole gives what a column sorts
// by: numbers as numbers, the name as its text, kinds in the order EntryKind lists them, those
// not yet known last. What the window shows beside the rows, the sums, the map and the
// folders, is found with the problems, once per load; the kinds on a thread of their own once
// asked for (findKinds()), each row's type changing as its kind is found.
class IndexTableModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IndexTableModel)

public:
    enum Column : int {
        NumberColumn,
        NameColumn,
        TypeColumn,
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
    // The entry's kind, as an int of EntryKind; -1 while it is not known.
    static constexpr int KindRole = Qt::UserRole + 1;

    explicit IndexTableModel(QObject *parent = nullptr);
    ~IndexTableModel() override;

    // The rows become those of entries, read from an archive of archiveSize bytes, in one reset.
    // The kinds found from entries' bytes are read from archivePath, as listed; without it,
    // they are unknown.
    void setEntries(EntryRecords entries, qint64 archiveSize, const QString &archivePath = {},
                    const std::optional<FileStamp> &listed = {});
    // The same entries with their names decoded another way: the rows stay, their names and
    // problems change.
    void renameEntries(EntryRecords entries);

    // Starts finding the entries' kinds, once for each load.
    void findKinds();
    // The kind of entry; none while it is not known.
    std::optional<EntryKind> kind(int entry) const { return m_kinds[std::size_t(entry)]; }
    // How many entries' kinds are not known yet.
    int kindsPending() const { return m_kindsPending; }

    const EntryRecords &entries() const { return m_entries; }
    // Found once for each load, when first asked for: a load that no one looks at the index of
    // costs nothing more.
    const EntryPlaces &places() const { return analysis().places; }
    const IndexProblems &problems() const { return analysis().problems; }
    const ArchiveMap &map() const { return analysis().map; }
    const IndexSums &sums() const { return analysis().sums; }
    const FolderTree &folders() const { return analysis().folders; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Rows can be dragged out: their entries, extracted at the drop.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // Once for each load, when the kinds of all its entries are known.
    void kindsFound();
    // Before and after renameEntries(), whose names may make other folders.
    void entriesAboutToBeRenamed();
    void entriesRenamed();

private:
    void takeKinds(const std::vector<std::pair<int, EntryKind>> &kinds, bool done);
    QString text(int entry, int column) const;
    QVariant sortValue(int entry, int column) const;

    struct Analysis
    {
        EntryPlaces places;
        IndexProblems problems;
        ArchiveMap map;
        IndexSums sums;
        FolderTree folders;
    };
    const Analysis &analysis() const;

    EntryRecords m_entries;
    qint64 m_archiveSize = 0;
    QString m_archivePath;
    std::optional<FileStamp> m_listed;
    std::vector<std::optional<EntryKind>> m_kinds;  // by entry
    int m_kindsPending = 0;
    std::unique_ptr<KindSniffer> m_sniffer;  // from the first findKinds() of a load on
    mutable std::optional<Analysis> m_analysis;
    // Decoded once, when the names are first sorted by: a sort compares each name many times.
    mutable std::vector<QString> m_sortNames;
};
