#pragma once

#include "core/extract/extractentries.h"

#include <QStringList>

#include <vector>

// What a drag of entries delivers to the folder it is dropped in: each entry at its path below
// the deepest folder that holds them all, so that one file arrives as that file and a set from
// "gfx\" as the files and folders in it, the folders above them left out. Folders are compared
// as extraction compares names (by EntryName's key). Folders are compared
// as extraction compares names (EntryName's key).
struct DragContents
{
    // The entries that are extracted, in the drag's order, their "Filename:" texts relative to
    // that folder ("\tiles\a.tga" for "\gfx\tiles\a.tga" dragged with "\gfx\b.tga").
    std::vector<EntryTexts> entries;
    // The name each of them was dragged under, for messages.
    QStringList draggedNames;
    // The files and folders that arrive in the drop's folder itself, each once, in the order of
    // their first entry and spelt as it spells them.
    QStringList topNames;
    qint64 bytes = 0;  // the sum of the entries' sizes
    // The entries refused before anything is made (a name Extract refuses, a field that is not
    // a number, a range past the end of the archive), numbered by their place in the drag.
    std::vector<EntryFailure> refused;
};

// The contents of a drag of entries out of an archive of archiveSize bytes; with no size, the
// ranges are checked only as they are extracted.
DragContents dragContents(const std::vector<EntryTexts> &dragged,
                          std::optional<qint64> archiveSize);

// The contents of a drag of entries of the archive that places names, as listed, or why it
// gives nothing: the archive cannot be read, or has changed since it was listed.
std::variant<DragContents, Failure> dragContentsOf(const ExtractionPlaces &places,
                                                   const std::vector<EntryTexts> &dragged);

// The largest drag whose entries are extracted, as it starts, for the drop target to copy:
// one that is ready within the patience of the least patient target, a Qt program that waits
// five seconds at the drop, on a slow and busy machine. The tool writes larger drags into the
// drop's folder itself, where the target tells it.
struct ListedDragLimit
{
    qsizetype entries = 2048;
    qint64 bytes = qint64(128) << 20;
};

// Whether contents fits limit, with freeBytes free where its files are made: it may take half.
bool fitsListedDrag(const DragContents &contents, const ListedDragLimit &limit, qint64 freeBytes);
