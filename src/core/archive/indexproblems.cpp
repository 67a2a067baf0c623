#include "core/archive/indexproblems.h"

#include "core/archive/sortedranges.h"
#include "core/extract/entryname.h"
#include "core/text/fieldtext.h"

#include <algorithm>
#include <queue>
#include <set>

using namespace Qt::StringLiterals;

namespace {

QString spelledPath(const QStringList &parts)
{
    return u'\\' + parts.join(u'\\');
}

} // namespace

IndexProblems::IndexProblems(const EntryRecords &entries, qint64 archiveSize,
                             const EntryPlaces &places)
    : m_entries(entries)
    , m_archiveSize(archiveSize)
    , m_found(std::size_t(entries.count()))
    , m_blocked(places.blocked())
{
    const qint64 indexEnd = ArcIndex::recordOffset(entries.count());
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
        if (record.offset >= 0 && record.size > 0 && record.offset < indexEnd)
            flags |= OverlapsIndex;
        if (places.isRefused(entry))
            flags |= NameRefused;
    }
    findOverlaps();
    findSameFiles(places);
    m_blockedByEarlier.resize(m_blocked.size());
    for (std::size_t i = 0; i < m_blocked.size(); ++i)
        m_blockedByEarlier[i] = i;
    std::stable_sort(m_blockedByEarlier.begin(), m_blockedByEarlier.end(),
                     [this](std::size_t a, std::size_t b) {
                         return m_blocked[a].second.entry < m_blocked[b].second.entry;
                     });
}

// In the order of their offsets: a range shares bytes with the ranges met before it that reach
// past its begin, and with those after it that begin before its end. How many there are is
// counted apart, from the begins and the ends alone, so that a thousand ranges over one another
// cost no more than a thousand side by side.
void IndexProblems::findOverlaps()
{
    const SortedRanges sorted(m_entries);
    const std::vector<SortedRanges::Range> &ranges = sorted.ranges();
    std::vector<qint64> begins;
    std::vector<qint64> ends;
    begins.reserve(ranges.size());
    ends.reserve(ranges.size());
    for (const SortedRanges::Range &range : ranges) {
        begins.push_back(range.begin);
        ends.push_back(range.end);
    }
    std::sort(ends.begin(), ends.end());

    std::set<std::size_t> reaching;  // of the ranges met, those that reach past the present begin
    using End = std::pair<qint64, std::size_t>;
    std::priority_queue<End, std::vector<End>, std::greater<End>> byEnd;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const SortedRanges::Range &range = ranges[k];
        for (; !byEnd.empty() && byEnd.top().first <= range.begin; byEnd.pop())
            reaching.erase(byEnd.top().second);
        Found &found = m_found[std::size_t(range.entry)];
        // Those that begin before its end, less those that end before it begins, less itself.
        const auto beginBeforeEnd = std::lower_bound(begins.cbegin(), begins.cend(), range.end) - begins.cbegin();
        const auto endBeforeBegin = std::upper_bound(ends.cbegin(), ends.cend(), range.begin) - ends.cbegin();
        found.overlaps = int(beginBeforeEnd - endBeforeBegin - 1);
        int named = 0;
        for (auto i = reaching.cbegin(); i != reaching.cend() && named < NamedEntries; ++i)
            found.overlapping[std::size_t(named++)] = ranges[*i].entry;
        for (std::size_t j = k + 1; j < ranges.size() && ranges[j].begin < range.end && named < NamedEntries; ++j)
            found.overlapping[std::size_t(named++)] = ranges[j].entry;
        reaching.insert(k);
        byEnd.push({range.end, k});
    }
}

void IndexProblems::findSameFiles(const EntryPlaces &places)
{
    std::vector<int> firstOfFile;  // by the file numbers
    for (int entry = 0; entry < places.count(); ++entry) {
        const int file = places.file(entry);
        if (file < 0)
            continue;
        if (std::size_t(file) == firstOfFile.size())
            firstOfFile.push_back(entry);
        else
            m_found[std::size_t(entry)].sameFile = firstOfFile[std::size_t(file)];
    }
}

bool IndexProblems::hasProblem(int entry) const
{
    const Found &found = m_found[std::size_t(entry)];
    if (found.flags != 0 || found.overlaps > 0 || found.sameFile >= 0)
        return true;
    const auto isEntry = [entry](const auto &blocked) { return blocked.first == entry; };
    const auto isEarlier = [&](std::size_t i) { return m_blocked[i].second.entry == entry; };
    const auto later = std::lower_bound(m_blocked.cbegin(), m_blocked.cend(), entry,
                                        [](const auto &blocked, int e) { return blocked.first < e; });
    if (later != m_blocked.cend() && isEntry(*later))
        return true;
    const auto earlier = std::lower_bound(m_blockedByEarlier.cbegin(), m_blockedByEarlier.cend(), entry,
                                          [this](std::size_t i, int e) { return m_blocked[i].second.entry < e; });
    return earlier != m_blockedByEarlier.cend() && isEarlier(*earlier);
}

int IndexProblems::count() const
{
    int count = 0;
    for (int entry = 0; entry < int(m_found.size()); ++entry)
        count += hasProblem(entry);
    return count;
}

QString IndexProblems::entryName(int entry) const
{
    return u"entry %1, \"%2\""_s.arg(QString::number(entry + 1), shownText(m_entries.rowText(entry)));
}

// "entry 2, "\b"", "entry 2, "\b" and entry 3, "\c"", and past NamedEntries "… and 4 more
// entries".
QString IndexProblems::entryList(const std::vector<int> &named, int count) const
{
    QStringList names;
    for (const int entry : named)
        names << entryName(entry);
    const int more = count - int(named.size());
    if (more > 0)
        return names.join(u", "_s) + (more == 1 ? u" and 1 more entry"_s : u" and %1 more entries"_s.arg(more));
    const QString last = names.takeLast();
    return names.isEmpty() ? last : names.join(u", "_s) + u" and "_s + last;
}

// The entry's side of every file that stands where a folder is needed: as the later entry,
// which is refused, and as the earlier one, which is written, one sentence for each of its
// files and folders in the way of others.
QStringList IndexProblems::inTheWaySentences(int entry) const
{
    QStringList sentences;
    const auto later = std::lower_bound(m_blocked.cbegin(), m_blocked.cend(), entry,
                                        [](const auto &blocked, int e) { return blocked.first < e; });
    if (later != m_blocked.cend() && later->first == entry) {
        const EntryTree::InTheWay &way = later->second;
        const QString earlier = QString::number(way.entry + 1);
        const QString sentence = way.isFile
                ? u"Entry %1, \"%2\", makes a file \"%3\" where this one needs a folder: when both "
                  u"are extracted, entry %1 is written and this one is refused."_s
                : u"Entry %1, \"%2\", makes a folder \"%3\" where this one's file goes: when both "
                  u"are extracted, entry %1 is written and this one is refused."_s;
        sentences << sentence.arg(earlier, shownText(m_entries.rowText(way.entry)), spelledPath(way.parts));
    }

    auto first = std::lower_bound(m_blockedByEarlier.cbegin(), m_blockedByEarlier.cend(), entry,
                                  [this](std::size_t i, int e) { return m_blocked[i].second.entry < e; });
    const auto last = std::upper_bound(first, m_blockedByEarlier.cend(), entry,
                                       [this](int e, std::size_t i) { return e < m_blocked[i].second.entry; });
    // One sentence for each thing in the way, in the order the later entries meet them.
    std::vector<std::size_t> remaining(first, last);
    while (!remaining.empty()) {
        const EntryTree::InTheWay &way = m_blocked[remaining.front()].second;
        std::vector<int> named;
        int count = 0;
        std::erase_if(remaining, [&](std::size_t i) {
            const EntryTree::InTheWay &other = m_blocked[i].second;
            if (other.isFile != way.isFile || other.parts != way.parts)
                return false;
            if (count++ < NamedEntries)
                named.push_back(m_blocked[i].first);
            return true;
        });
        // "where entry 3, "\x\y", needs": the name set off on both sides.
        const QString others = entryList(named, count) + (count == 1 ? u","_s : QString());
        const QString outcome = count == 1
                ? u"when both are extracted, this one is written and entry %1 is refused."_s.arg(named.front() + 1)
                : u"when all of them are extracted, this one is written and the others are refused."_s;
        QString sentence;
        if (way.isFile)
            sentence = u"Its file \"%1\" stands where %2 %3 a folder: %4"_s.arg(
                    spelledPath(way.parts), others, count == 1 ? u"needs"_s : u"need"_s, outcome);
        else
            sentence = u"Its folder \"%1\" stands where %2 %3: %4"_s.arg(
                    spelledPath(way.parts), others,
                    count == 1 ? u"makes its file"_s : u"make their files"_s, outcome);
        sentences << sentence;
    }
    return sentences;
}

QString IndexProblems::text(int entry) const
{
    if (!hasProblem(entry))
        return QString();
    const Found &found = m_found[std::size_t(entry)];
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
    if (found.flags & OverlapsIndex) {
        sentences << u"Its bytes overlap the archive's index (bytes 0 to %1)."_s.arg(
                ArcIndex::recordOffset(m_entries.count()) - 1);
    }
    if (found.overlaps > 0) {
        std::vector<int> named;
        for (const int other : found.overlapping) {
            if (other >= 0)
                named.push_back(other);
        }
        sentences << u"Its bytes overlap those of %1."_s.arg(entryList(named, found.overlaps));
    }
    if (found.flags & NameRefused) {
        // Found refused before: the refusal's own words.
        sentences << std::get<Failure>(EntryName::parse(m_entries.rowText(entry))).description;
    }
    if (found.sameFile >= 0) {
        sentences << u"It names the same file as %1, which it replaces when both are extracted."_s
                             .arg(entryName(found.sameFile));
    }
    sentences << inTheWaySentences(entry);
    return sentences.join(u' ');
}
