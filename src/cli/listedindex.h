#pragma once

#include "core/archive/indexload.h"

#include <QString>

// The index of the archive a command works on, loaded as the window loads it.
struct ListedIndex
{
    QString archivePath;  // absolute, as Qt spells it
    LoadResult load;

    // Whether there is anything to work on: the archive could be opened.
    bool isOpen() const { return load.archive.has_value(); }
    qint64 archiveSize() const { return load.archive ? load.archive->size : 0; }
    // The exit status the load alone gives: the archive could not be read to the end of its
    // index, or not at all.
    int status() const;
};

// Loads the index of archive, a path as typed, its names decoded through namesCodePage (0 for
// the system's), and tells the load's failure on standard error.
ListedIndex loadListedIndex(const QString &archive, unsigned namesCodePage);

// The status that tells more of the two: a cancel, a wrong line, an unreadable archive, a
// refused entry, in that order.
int worseStatus(int one, int other);
