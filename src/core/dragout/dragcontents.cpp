#include "core/dragout/dragcontents.h"

#include "core/archive/entryrange.h"
#include "core/archive/listedarchive.h"
#include "core/extract/entryname.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct Accepted
{
    QStringList parts;
    const EntryTexts *texts = nullptr;
    qint64 size = 0;
};

// How many of the folders of the entries, from the outermost, all of them share.
qsizetype sharedFolders(const std::vector<Accepted> &accepted)
{
    const QStringList &first = accepted.front().parts;
    qsizetype shared = first.size() - 1;
    for (const Accepted &entry : accepted) {
        shared = std::min(shared, entry.parts.size() - 1);
        for (qsizetype i = 0; i < shared; ++i) {
            if (EntryName::partKey(entry.parts[i]) != EntryName::partKey(first[i])) {
                shared = i;
                break;
            }
        }
    }
    return shared;
}

} // namespace

DragContents dragContents(const std::vector<EntryTexts> &dragged,
                          std::optional<qint64> archiveSize)
{
    DragContents contents;
    std::vector<Accepted> accepted;
    accepted.reserve(dragged.size());
    for (std::size_t i = 0; i < dragged.size(); ++i) {
        const EntryTexts &texts = dragged[i];
        const auto refuse = [&](const Failure &failure) {
            contents.refused.push_back({int(i), texts.fileNameText, failure});
        };
        const std::variant<EntryRange, Failure> range = entryRange(texts.offsetText, texts.sizeText);
        if (const Failure *failure = std::get_if<Failure>(&range)) {
            refuse(*failure);
            continue;
        }
        const std::variant<EntryName, Failure> name = EntryName::parse(texts.fileNameText);
        if (const Failure *failure = std::get_if<Failure>(&name)) {
            refuse(*failure);
            continue;
        }
        if (archiveSize) {
            if (const auto failure = rangePastEnd(std::get<EntryRange>(range), *archiveSize)) {
                refuse(*failure);
                continue;
            }
        }
        accepted.push_back({std::get<EntryName>(name).parts(), &texts,
                            std::get<EntryRange>(range).size});
    }
    if (accepted.empty())
        return contents;

    const qsizetype shared = sharedFolders(accepted);
    QSet<QString> topKeys;
    contents.entries.reserve(accepted.size());
    for (const Accepted &entry : accepted) {
        const QStringList below = entry.parts.sliced(shared);
        const QString key = EntryName::partKey(below.front());
        if (!topKeys.contains(key)) {
            topKeys.insert(key);
            contents.topNames << below.front();
        }
        contents.entries.push_back({u"\\"_s + below.join(u'\\'), entry.texts->offsetText,
                                    entry.texts->sizeText});
        contents.draggedNames << entry.texts->fileNameText;
        contents.bytes += entry.size;
    }
    return contents;
}

std::variant<DragContents, Failure> dragContentsOf(const ExtractionPlaces &places,
                                                   const std::vector<EntryTexts> &dragged)
{
    InputFile archive;
    FileStamp stamp;
    if (const std::optional<Failure> failure =
                openListedArchive(places.archivePath, places.listedArchive, archive, stamp))
        return *failure;
    return dragContents(dragged, places.listedArchive ? std::optional(places.listedArchive->size)
                                                      : std::nullopt);
}

bool fitsListedDrag(const DragContents &contents, const ListedDragLimit &limit, qint64 freeBytes)
{
    return qsizetype(contents.entries.size()) <= limit.entries && contents.bytes <= limit.bytes
            && contents.bytes <= freeBytes / 2;
}
