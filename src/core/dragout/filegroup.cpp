#include "core/dragout/filegroup.h"

#include "core/archive/entryrange.h"
#include "core/extract/entrytree.h"

#include <QDir>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

QString keyOf(const QStringList &parts)
{
    QStringList keys;
    for (const QString &part : parts)
        keys << EntryName::partKey(part);
    return keys.join(u'/');
}

} // namespace

FileGroup fileGroupOf(const DragContents &contents)
{
    FileGroup group;
    EntryTree tree;
    QSet<QString> folders;
    std::vector<std::size_t> itemOfFile;  // by the tree's file number
    for (std::size_t entry = 0; entry < contents.entries.size(); ++entry) {
        const EntryTexts &texts = contents.entries[entry];
        const auto refuse = [&](const Failure &failure) {
            group.refused.push_back({int(entry), texts.fileNameText, failure});
        };
        // The drag's contents are names and ranges that extraction takes.
        const EntryName name = std::get<EntryName>(EntryName::parse(texts.fileNameText));
        const qint64 size = std::get<EntryRange>(entryRange(texts.offsetText, texts.sizeText)).size;
        const QString path = name.parts().join(u'\\');
        if (path.size() > MostFileGroupPath) {
            refuse({NameRefused,
                    u"The name \"%1\" is too long for a drop: Explorer takes paths of up to %2 "
                    u"characters below the folder it is dropped in, and \"%3\" has %4."_s.arg(
                            contents.draggedNames[qsizetype(entry)], QString::number(MostFileGroupPath),
                            QDir::toNativeSeparators(path), QString::number(path.size()))});
            continue;
        }
        const std::variant<EntryTree::Placed, EntryTree::InTheWay> placed = tree.add(int(entry), name);
        if (const auto *way = std::get_if<EntryTree::InTheWay>(&placed)) {
            refuse(EntryTree::inTheWay(*way, way->parts.join(u'\\'),
                                       contents.draggedNames[qsizetype(way->entry)]));
            continue;
        }
        const EntryTree::Placed &file = std::get<EntryTree::Placed>(placed);
        if (std::size_t(file.file) < itemOfFile.size()) {
            FileGroup::Item &item = group.items[itemOfFile[std::size_t(file.file)]];
            item.entry = int(entry);
            item.size = size;
            continue;
        }
        const QStringList &parts = file.name.parts();
        for (qsizetype depth = 1; depth < parts.size(); ++depth) {
            const QStringList folder = parts.first(depth);
            if (!folders.contains(keyOf(folder))) {
                folders.insert(keyOf(folder));
                group.items.push_back({folder.join(u'\\'), true});
            }
        }
        itemOfFile.push_back(group.items.size());
        group.items.push_back({parts.join(u'\\'), false, int(entry), size});
    }
    return group;
}
