#include "core/dragout/dragcontents.h"

#include "core/archive/entryrange.h"
#include "core/extract/entryname.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The key under which the file system takes a part of a name.
QString nameKey(const QString &part)
{
#ifdef Q_OS_WIN
    return part.toCaseFolded();
#else
    return part;
#endif
}

struct Accepted
{
    int dragged = 0;
    EntryPath path;
    const EntryTexts *texts = nullptr;
    qint64 size = 0;
};

// How many of the folders of paths, from the outermost, all of them share.
qsizetype sharedFolders(const std::vector<Accepted> &accepted)
{
    const QStringList &first = accepted.front().path.folders;
    qsizetype shared = first.size();
    for (const Accepted &entry : accepted) {
        const QStringList &folders = entry.path.folders;
        shared = std::min(shared, folders.size());
        for (qsizetype i = 0; i < shared; ++i) {
            if (!isSameName(folders[i], first[i])) {
                shared = i;
                break;
            }
        }
    }
    return shared;
}

} // namespace

bool isSameName(const QString &a, const QString &b)
{
    return nameKey(a) == nameKey(b);
}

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
        const std::variant<EntryPath, Failure> path = entryPath(texts.fileNameText);
        if (const Failure *failure = std::get_if<Failure>(&path)) {
            refuse(*failure);
            continue;
        }
        if (archiveSize) {
            if (const auto failure = rangePastEnd(std::get<EntryRange>(range), *archiveSize)) {
                refuse(*failure);
                continue;
            }
        }
        accepted.push_back({int(i), std::get<EntryPath>(path), &texts,
                            std::get<EntryRange>(range).size});
    }
    if (accepted.empty())
        return contents;

    const qsizetype shared = sharedFolders(accepted);
    QSet<QString> topKeys;
    contents.entries.reserve(accepted.size());
    for (const Accepted &entry : accepted) {
        const QStringList below = entry.path.folders.sliced(shared);
        const QString top = below.isEmpty() ? entry.path.file : below.front();
        if (!topKeys.contains(nameKey(top))) {
            topKeys.insert(nameKey(top));
            contents.topNames << top;
        }
        contents.entries.push_back({u"\\"_s + (below + QStringList{entry.path.file}).join(u'\\'),
                                    entry.texts->offsetText, entry.texts->sizeText});
        contents.draggedNames << entry.texts->fileNameText;
        contents.bytes += entry.size;
    }
    return contents;
}

bool fitsListedDrag(const DragContents &contents, const ListedDragLimit &limit, qint64 freeBytes)
{
    return qsizetype(contents.entries.size()) <= limit.entries && contents.bytes <= limit.bytes
            && contents.bytes <= freeBytes / 2;
}
