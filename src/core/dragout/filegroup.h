#pragma once

#include "core/dragout/dragcontents.h"

#include <vector>

// The files and folders of a drag as a file group lists them for Explorer, which makes them in
// the folder it is dropped in and copies each file's bytes from a stream of its own: the
// folders each once and before what they hold, the files each once, spelt and placed as
// extraction places them (EntryTree): of entries that make one file, the last one's bytes.
struct FileGroup
{
    struct Item
    {
        QString path;  // below the drop's folder, with backslashes
        bool isFolder = false;
        int entry = -1;  // a file's: the last entry of contents.entries that makes it
        qint64 size = 0;
    };
    std::vector<Item> items;
    // The entries refused, numbered as in contents.entries: what is in their way, and a path
    // longer than a file group can hold.
    std::vector<EntryFailure> refused;
};

// The longest path below the drop's folder a file group holds, in UTF-16 code units.
constexpr qsizetype MostFileGroupPath = 259;

FileGroup fileGroupOf(const DragContents &contents);
