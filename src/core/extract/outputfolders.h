#pragma once

#include "core/extract/entryname.h"
#include "core/failure.h"
#include "core/extract/ownfiles.h"
#include "core/platform/folder.h"

#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <variant>

// The path of names, one below the other, below folder, in the system's notation, for
// messages: one separator between names, also after a drive's root.
QString shownPathBelow(const QString &folder, const QStringList &names);

// The folder that entries are extracted to and the folders below it that their names call
// for. Each is opened from the one it stands in, without following links, and held open, so
// that a link, there before or swapped in during the walk, cannot lead out. The folders walked
// stay open, up to a few hundred: entries in folders met before are not looked up again.
class OutputFolders
{
public:
    // Opens the output folder itself, which may be reached through links: it is where the
    // user chose to extract to. shownAs, when not empty, is how messages name it, where it is
    // no place the user knows; they then name what is below it as entries are named
    // ("\data\x.bin").
    std::optional<Failure> open(const QString &outputFolder, const QString &shownAs = QString());

    struct Innermost
    {
        const Folder &folder;
        const FileStamp &stamp;
    };

    // Makes sure every folder of name exists below the output folder, the outermost first,
    // making each that is missing, and opens the innermost, where the entry's file goes.
    // Refused: a folder that is a link (symbolic link, junction, any reparse point) or a mount
    // point, and a folder the tool loads code from (own). The walk stops at the first failure,
    // which names the folder; the folders made before it stay. A folder entered for the first
    // time in the run is rid of the tool's stale temporary files.
    std::variant<Innermost, Failure> enter(const EntryName &name, const OwnFiles &own);

    // The path of the first depth parts of name below the output folder, in the system's
    // notation, for messages; below a folder shown as another, as entries are named.
    QString shownPath(const QStringList &parts, qsizetype depth) const;
    QString shownFile(const EntryName &name) const
    {
        return shownPath(name.parts(), name.parts().size());
    }

private:
    struct Opened
    {
        Folder folder;
        FileStamp stamp;
    };

    // Rids a folder the run has not been in of the tool's stale temporary files.
    void clean(const Opened &folder);

    QString m_outputFolder;
    QString m_shownAs;
    Opened m_root;
    std::map<QStringList, Opened> m_opened;  // by their folders below the output folder
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_cleaned;
};
