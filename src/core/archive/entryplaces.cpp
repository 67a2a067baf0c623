#include "core/archive/entryplaces.h"

#include "core/extract/entryname.h"
#include "core/platform/ansitext.h"
#include "core/text/fieldtext.h"

#include <algorithm>

EntryPlaces::EntryPlaces(const EntryRecords &entries)
    : m_places(std::size_t(entries.count()))
{
    AnsiText ansi(entries.namesCodePage());
    EntryTree tree;
    for (int entry = 0; entry < entries.count(); ++entry) {
        const std::variant<EntryName, Failure> name =
                EntryName::parse(capturedText(fileNameText(entries.record(entry), ansi)));
        Place &place = m_places[std::size_t(entry)];
        if (!std::holds_alternative<EntryName>(name)) {
            place.refused = true;
            continue;
        }
        auto added = tree.add(entry, std::get<EntryName>(name));
        if (auto *way = std::get_if<EntryTree::InTheWay>(&added)) {
            m_blocked.emplace_back(entry, std::move(*way));
            continue;
        }
        const auto &file = std::get<EntryTree::Placed>(added);
        place.file = file.file;
        place.folder = file.folder;
    }
    m_folders = tree.folders();
}

const EntryTree::InTheWay *EntryPlaces::inTheWay(int entry) const
{
    const auto found = std::lower_bound(
            m_blocked.cbegin(), m_blocked.cend(), entry,
            [](const std::pair<int, EntryTree::InTheWay> &blocked, int e) { return blocked.first < e; });
    return found != m_blocked.cend() && found->first == entry ? &found->second : nullptr;
}
