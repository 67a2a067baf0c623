#pragma once

#include "core/extract/entryname.h"

#include <QHash>
#include <QVarLengthArray>

#include <variant>
#include <vector>

// The files and folders that a list of entry names makes below the folder it is extracted to,
// as extracting the list in its order makes them, whatever the file system and however many
// entries are copied at once. Names are compared by EntryName's key:
// - names of one key are one file, which the later entry replaces;
// - parts of one key on the way are one folder;
// - each file and folder is spelt as the first entry that makes it spells it: "Data\a" and then
//   "data\b" make the folder "Data" with both files in it;
// - where one name leads through a file that an earlier one makes, or names a file where an
//   earlier one makes a folder ("x" and "x\y", in either order), the later one is refused and
//   makes nothing.
class EntryTree
{
public:
    // Where the name leads.
    struct Placed
    {
        int file = 0;      // the file, counted from 0 in the order the list first makes each
        int folder = 0;    // the folder it lies in, as folder() tells
        EntryName name;    // its parts as the tree spells them
    };
    // A folder the tree has made: folder 0 is the folder extracted to, each next one is
    // counted in the order the list first makes it.
    struct Folder
    {
        int parent = -1;   // the folder it lies in; -1 for folder 0
        QString name;      // as the tree spells it; empty for folder 0
    };
    // What an earlier entry makes where the name needs another kind of thing.
    struct InTheWay
    {
        int entry = 0;       // the earlier entry, as add() was given it
        QStringList parts;   // the path of what is in the way, as the tree spells it
        bool isFile = false; // a file where a folder is needed; else a folder where the file goes
    };

    // Adds the name of entry, the next of the list: entries come in list order.
    std::variant<Placed, InTheWay> add(int entry, const EntryName &name);

    // The folders made so far, by number.
    const std::vector<Folder> &folders() const { return m_folders; }

private:
    struct Node
    {
        QString spelling;
        int entry = 0;             // the first entry that makes it
        int file = -1;             // for a file: its number; -1 for a folder
        int folder = 0;            // for a folder: its number; for a file: its folder's
        QHash<QString, int> children;  // a folder's, by their keys
    };

    QStringList spelled(const QVarLengthArray<int, 16> &path) const;

    std::vector<Node> m_nodes{Node{}};  // the folder extracted to comes first
    std::vector<Folder> m_folders{Folder{}};
    int m_files = 0;
};
