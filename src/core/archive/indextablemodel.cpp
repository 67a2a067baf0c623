/*
 * Serves the entries of one load as a table, with display texts and separate sort values.
 * setEntries replaces everything in a reset, while renameEntries swaps the names and keeps the
 * kinds already found. Kinds arrive in batches from a KindSniffer after findKinds is called.
 * Places, problems, map, sums and folders are worked out together in analysis on first use and
 * kept until the entries are set or renamed again.
 */
#include "core/archive/indextablemodel.h"

#include "core/archive/kindsniffer.h"
#include "core/text/fieldtext.h"
#include "core/text/numbertext.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Widened before adding: offset 2000000000 and size 1000000000 end at 3000000000, more than a
// signed 32-bit number holds.
qint64 endOf(const ArcIndex::Record &record)
{
    return qint64(record.offset) + record.size;
}

} // namespace

IndexTableModel::IndexTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Defined here, where KindSniffer is a complete type, as deleting m_sniffer requires.
IndexTableModel::~IndexTableModel() = default;

void IndexTableModel::setEntries(EntryRecords entries, qint64 archiveSize,
                                 const QString &archivePath, const std::optional<FileStamp> &listed)
{
    beginResetModel();
    // A sniffer reports by entry number, so the old one goes before m_kinds is laid out for the
    // new entries.
    m_sniffer.reset();
    m_entries = std::move(entries);
    m_archiveSize = archiveSize;
    m_archivePath = archivePath;
    m_listed = listed;
    m_kinds.assign(std::size_t(m_entries.count()), std::nullopt);
    m_kindsPending = m_entries.count();
    // What was derived from the old entries must be gone before endResetModel, as models on top
    // rebuild from this one during that signal.
    m_analysis.reset();
    m_sortNames.clear();
    endResetModel();
}

// No reset, so views keep their selection. The count must stay the same because m_kinds goes by
// entry number.
void IndexTableModel::renameEntries(EntryRecords entries)
{
    Q_ASSERT(entries.count() == m_entries.count());
    // Sent while the old names and analysis are still in place; entriesRenamed follows once both
    // are replaced, so a listener can carry something over from one to the other.
    emit entriesAboutToBeRenamed();
    m_entries = std::move(entries);
    // A name refused, or leading to another's file, in one code page may not be in another.
    m_analysis.reset();
    m_sortNames.clear();
    emit entriesRenamed();
    if (m_entries.count() > 0)
        emit dataChanged(index(0, 0), index(m_entries.count() - 1, ColumnCount - 1));
}

void IndexTableModel::findKinds()
{
    // m_sniffer stays set after it has finished, so one list is searched once. An empty list
    // starts no search, and kindsFound does not come for it.
    if (m_sniffer || m_kindsPending == 0)
        return;
    m_sniffer = std::make_unique<KindSniffer>(m_entries, m_archivePath, m_listed, m_archiveSize);
    connect(m_sniffer.get(), &KindSniffer::found, this, &IndexTableModel::takeKinds);
}

void IndexTableModel::takeKinds(const std::vector<std::pair<int, EntryKind>> &kinds, bool done)
{
    // Start values that an empty batch leaves alone, so last stays -1 and no change is emitted.
    // Kinds for entries 7, 3 and 5 give one signal for rows 3 to 7.
    int first = m_entries.count();
    int last = -1;
    for (const auto &[entry, kind] : kinds) {
        m_kinds[std::size_t(entry)] = kind;
        first = std::min(first, entry);
        last = std::max(last, entry);
    }
    // Counts on each entry being reported once.
    m_kindsPending -= int(kinds.size());
    if (last >= 0) {
        // SortRole is named so that IndexRowsModel sorts again when it is sorted by type.
        emit dataChanged(index(first, TypeColumn), index(last, TypeColumn),
                         {Qt::DisplayRole, KindRole, SortRole});
    }
    if (done)
        emit kindsFound();
}

// The reference returned holds until setEntries or renameEntries drops the analysis.
const IndexTableModel::Analysis &IndexTableModel::analysis() const
{
    if (!m_analysis) {
        ArchiveMap map(m_entries, m_archiveSize);
        IndexSums sums = indexSums(m_entries, map);
        EntryPlaces places(m_entries);
        IndexProblems problems(m_entries, m_archiveSize, places);
        FolderTree folders(m_entries, places);
        // The moves come last: sums is computed from map, and problems and folders are built from
        // places.
        m_analysis = Analysis{std::move(places), std::move(problems), std::move(map), sums,
                              std::move(folders)};
    }
    return *m_analysis;
}

Qt::ItemFlags IndexTableModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

int IndexTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_entries.count();
}

int IndexTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString IndexTableModel::text(int entry, int column) const
{
    const ArcIndex::Record record = m_entries.record(entry);
    switch (column) {
    case NumberColumn:
        return QString::number(entry + 1);
    case NameColumn:
        return shownText(m_entries.rowText(entry));
    case TypeColumn:
        // Empty until the entry's kind is found.
        return m_kinds[std::size_t(entry)] ? kindName(*m_kinds[std::size_t(entry)]) : QString();
    case OffsetColumn:
        return decimalText(record.offset);
    case SizeColumn:
        return decimalText(record.size);
    case EndColumn:
        return QString::number(endOf(record));
    case Unk1Column:
        return hexText(record.unk1);
    case Unk2Column:
        return hexText(record.unk2);
    case Unk3Column:
        return hexText(record.unk3);
    case ProblemColumn:
        return problems().text(entry);
    }
    return QString();
}

QVariant IndexTableModel::sortValue(int entry, int column) const
{
    const ArcIndex::Record record = m_entries.record(entry);
    switch (column) {
    case NumberColumn:
        return entry;
    case TypeColumn:
        // An entry without a kind still gets a number, so the column's keys keep one type.
        return m_kinds[std::size_t(entry)] ? int(*m_kinds[std::size_t(entry)]) : EntryKindCount;
    case OffsetColumn:
        return record.offset;
    case SizeColumn:
        return record.size;
    case EndColumn:
        return endOf(record);
    case Unk1Column:
        return record.unk1;
    case Unk2Column:
        return record.unk2;
    case Unk3Column:
        return record.unk3;
    case NameColumn:
        // Filled for all entries at once, as a sort asks for each of them. These are the plain row
        // texts, not the shownText form that is displayed.
        if (m_sortNames.empty()) {
            m_sortNames.reserve(std::size_t(m_entries.count()));
            for (int each = 0; each < m_entries.count(); ++each)
                m_sortNames.push_back(m_entries.rowText(each));
        }
        return m_sortNames[std::size_t(entry)];
    // Problems sort by their text, so in ascending order the entries without any come first.
    default:
        return text(entry, column);
    }
}

QVariant IndexTableModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::ToolTipRole:
        // The texts that may not fit their column.
        if (index.column() == NameColumn || index.column() == ProblemColumn)
            return text(index.row(), index.column());
        return QVariant();
    case Qt::TextAlignmentRole:
        if (index.column() == NameColumn || index.column() == TypeColumn || index.column() == ProblemColumn)
            return QVariant();
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case SortRole:
        return sortValue(index.row(), index.column());
    case KindRole: {
        const std::optional<EntryKind> kind = m_kinds[std::size_t(index.row())];
        // -1 tells a kind not yet found from every kind stored.
        return kind ? int(*kind) : -1;
    }
    default:
        return QVariant();
    }
}

QVariant IndexTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Indexed by section, so the titles must stand in the order of the Column values.
    static const QString Titles[ColumnCount] = {u"#"_s,    u"Name"_s, u"Type"_s,
                                                u"Offset"_s, u"Size"_s, u"End"_s,
                                                u"UNK1"_s, u"UNK2"_s, u"UNK3"_s,
                                                u"Problem"_s};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return Titles[section];
}
