#include "core/archive/indexproblems.h"

#include "core/extract/entryname.h"
#include "core/platform/ansitext.h"
#include "core/text/fieldtext.h"

#include <QHash>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The file that the name of a record leads to, or none when Extract refuses the name. On
// Windows each part is folded: the system compares names without regard to case.
std::optional<EntryPath> targetFile(const QString &name)
{
    std::variant<EntryPath, Failure> path = entryPath(name);
    EntryPath *file = std::get_if<EntryPath>(&path);
    if (!file)
        return std::nullopt;
#ifdef Q_OS_WIN
    for (QString &folder : file->folders)
        folder = folder.toCaseFolded();
    file->file = file->file.toCaseFolded();
#endif
    return std::move(*file);
}

} // namespace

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
    struct Range
    {
        qint64 begin;
        qint64 end;
        int entry;
    };
    std::vector<Range> ranges;
    ranges.reserve(m_found.size());
    for (int entry = 0; entry < m_entries.count(); ++entry) {
        const ArcIndex::Record record = m_entries.record(entry);
        if (record.offset >= 0 && record.size > 0)
            ranges.push_back({record.offset, qint64(record.offset) + record.size, entry});
    }
    std::sort(ranges.begin(), ranges.end(), [](const Range &a, const Range &b) {
        return a.begin != b.begin ? a.begin < b.begin : a.entry < b.entry;
    });
    const Range *furthest = nullptr;
    for (const Range &range : ranges) {
        if (furthest && range.begin < furthest->end) {
            m_found[std::size_t(range.entry)].overlapping = furthest->entry;
            int &other = m_found[std::size_t(furthest->entry)].overlapping;
            if (other < 0)
                other = range.entry;
        }
        if (!furthest || range.end > furthest->end)
            furthest = &range;
    }
}

// Names that lead to the same file have the same hash: only entries of equal hashes, seldom
// more than one, are compared, their paths made again. No path is kept meanwhile: a path per
// entry would cost more to keep and free than to make twice.
void IndexProblems::findRefusedAndSameNames()
{
    AnsiText ansi(m_entries.namesCodePage());
    const auto fileOf = [&](int entry) {
        return targetFile(capturedText(fileNameText(m_entries.record(entry), ansi)));
    };
    std::vector<std::pair<std::size_t, int>> hashes;  // and their entries
    hashes.reserve(m_found.size());
    for (int entry = 0; entry < m_entries.count(); ++entry) {
        if (const std::optional<EntryPath> file = fileOf(entry))
            hashes.push_back({qHashMulti(0, file->folders, file->file), entry});
        else
            m_found[std::size_t(entry)].flags |= NameRefused;
    }
    std::sort(hashes.begin(), hashes.end());
    for (auto group = hashes.cbegin(); group != hashes.cend();) {
        const auto end = std::find_if(group, hashes.cend(),
                                      [&](const auto &hash) { return hash.first != group->first; });
        if (end - group > 1) {
            std::vector<std::pair<EntryPath, int>> files;
            for (auto member = group; member != end; ++member) {
                EntryPath file = *fileOf(member->second);
                const auto same = std::find_if(files.cbegin(), files.cend(), [&](const auto &earlier) {
                    return earlier.first.file == file.file && earlier.first.folders == file.folders;
                });
                if (same != files.cend())
                    m_found[std::size_t(member->second)].sameFile = same->second;
                else
                    files.push_back({std::move(file), member->second});
            }
        }
        group = end;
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
        sentences << std::get<Failure>(entryPath(m_entries.rowText(entry))).description;
    }
    if (found.sameFile >= 0) {
        sentences << u"It names the same file as %1, which it replaces when both are extracted."_s
                             .arg(entryName(found.sameFile));
    }
    return sentences.join(u' ');
}
