#include "core/archive/indexproblems.h"

#include "core/archive/sortedranges.h"
#include "core/extract/entryname.h"
#include "core/extract/entrytree.h"
#include "core/platform/ansitext.h"
#include "core/text/fieldtext.h"

#include <algorithm>

using namespace Qt::StringLiterals;


IndexProblems::IndexProblems(const EntryRecords &entries, qint64 archiveSize)
    : m_entries(entries)
    , m_archiveSize(archiveSize)
    , m_found(std::size_t(entries.count()))
{
    for (int entry = 0; entry < entries.count(); ++entry) {
        const ArcIndex::Record record = entries.record(entry);
        quint8 &flags = m_found[std::size_t(entry)].flags;
        if (record.offset < 0)
            flags |= NegativeOffset;
        if (record.size < 0)
            flags |= NegativeSize;
        // As Extract refuses it: the end lies past the last byte, an empty range's too.
        if (record.offset >= 0 && record.size >= 0 && qint64(record.offset) + record.size > archiveSize)
            flags |= PastEnd;
    }
    findOverlaps();
    findRefusedAndSameNames();
}

// In the order of their offsets, a range that starts before the furthest end so far shares
// bytes with the range of that end; and every range that shares bytes with another is met so.
void IndexProblems::findOverlaps()
{
    const SortedRanges sorted(m_entries);
    const std::vector<SortedRanges::Range> &ranges = sorted.ranges();
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        const SortedRanges::Range &furthest = sorted.furthestUpTo(i - 1);
        if (ranges[i].begin >= furthest.end)
            continue;
        m_found[std::size_t(ranges[i].entry)].overlapping = furthest.entry;
        int &other = m_found[std::size_t(furthest.entry)].overlapping;
        if (other < 0)
            other = ranges[i].entry;
    }
}

// The names in index order, as extracting them all would take them.
void IndexProblems::findRefusedAndSameNames()
{
    AnsiText ansi;
    EntryTree tree;
    std::vector<int> firstOfFile;  // by the tree's file numbers
    for (int entry = 0; entry < m_entries.count(); ++entry) {
        const std::variant<EntryName, Failure> name =
                EntryName::parse(capturedText(fileNameText(m_entries.record(entry), ansi)));
        if (!std::holds_alternative<EntryName>(name)) {
            m_found[std::size_t(entry)].flags |= NameRefused;
            continue;
        }
        const auto placed = tree.add(entry, std::get<EntryName>(name));
        const auto *file = std::get_if<EntryTree::Placed>(&placed);
        if (!file)
            continue;
        if (std::size_t(file->file) == firstOfFile.size())
            firstOfFile.push_back(entry);
        else
            m_found[std::size_t(entry)].sameFile = firstOfFile[std::size_t(file->file)];
    }
}

int IndexProblems::count() const
{
    return int(std::count_if(m_found.cbegin(), m_found.cend(), [](const Found &found) {
        return found.flags != 0 || found.overlapping >= 0 || found.sameFile >= 0;
    }));
}

QString IndexProblems::entryName(int entry) const
{
    return u"entry %1, \"%2\""_s.arg(QString::number(entry + 1), shownText(m_entries.rowText(entry)));
}

QString IndexProblems::text(int entry) const
{
    const Found &found = m_found[std::size_t(entry)];
    if (found.flags == 0 && found.overlapping < 0 && found.sameFile < 0)
        return QString();
    const ArcIndex::Record record = m_entries.record(entry);
    QStringList sentences;
    if (found.flags & PastEnd) {
        sentences << u"Its bytes end at byte %1, past the end of the archive, which holds %2 bytes."_s
                             .arg(qint64(record.offset) + record.size)
                             .arg(m_archiveSize);
    }
    if (found.flags & NegativeOffset)
        sentences << u"Its offset is negative."_s;
    if (found.flags & NegativeSize)
        sentences << u"Its size is negative."_s;
    if (found.overlapping >= 0)
        sentences << u"Its bytes overlap those of %1."_s.arg(entryName(found.overlapping));
    if (found.flags & NameRefused) {
        // Found refused before: the refusal's own words.
        sentences << std::get<Failure>(EntryName::parse(m_entries.rowText(entry))).description;
    }
    if (found.sameFile >= 0) {
        sentences << u"It names the same file as %1, which it replaces when both are extracted."_s
                             .arg(entryName(found.sameFile));
    }
    return sentences.join(u' ');
}
