#pragma once

#include "core/extract/entryname.h"
#include "core/failure.h"
#include "core/extract/ownfiles.h"
#include "core/platform/folder.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>
#include <span>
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
    // user chose to extract to. own tells what of the tool's own files each folder holds.
    // shownAs, when not empty, is how messages name it, where it is no place the user knows;
    // they then name what is below it as entries are named ("\data\x.bin").
    std::optional<Failure> open(const QString &outputFolder, const OwnFiles &own,
                                const QString &shownAs = QString());

    struct Innermost
    {
        const Folder &folder;
        const FileStamp &stamp;
        const OwnFiles::InFolder &own;
    };

    // Makes sure every folder of name exists below the output folder, the outermost first,
    // making each that is missing, and opens the innermost, where the entry's file goes.
    // Refused: a folder that is a link (symbolic link, junction, any reparse point) or a mount
    // point, and a folder the tool loads code from. The walk stops at the first failure,
    // which names the folder; the folders made before it stay.
    std::variant<Innermost, Failure> enter(const EntryName &name);

    // Whether the output folder itself has been removed since it was opened.
    bool outputFolderGone() const { return m_root.folder.isGone(); }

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
        QString key;  // of its real path, see OwnFiles::pathKey()
        OwnFiles::InFolder own;
    };

    QString m_outputFolder;
    QString m_shownAs;
    const OwnFiles *m_own = nullptr;
    Opened m_root;
    // Folders below the output folder by their parts, also looked up by a span of them.
    struct PartsLess
    {
        using is_transparent = void;
        template<typename A, typename B>
        bool operator()(const A &a, const B &b) const
        {
            return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
        }
    };
    std::map<QStringList, Opened, PartsLess> m_opened;
};
