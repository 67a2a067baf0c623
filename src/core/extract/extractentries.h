#pragma once

#include "core/extract/extractor.h"

#include <vector>

// An entry that was not extracted, and why.
struct EntryFailure
{
    int entry = 0;  // its place in the list, counted from 0
    QString name;   // its "Filename:" text
    Failure failure;
};

// How extracting a list of entries ended.
struct ExtractionResult
{
    int total = 0;  // entries in the list
    int writtenCount = 0;
    std::vector<EntryName> written;       // each entry written, as its file is spelt, in list order
    std::vector<EntryFailure> failures;   // every one, in list order
    bool cancelled = false;
    std::optional<Failure> setupFailure;  // nothing could be extracted: no entry was tried
    int untriedCount = 0;  // after a failure of the archive or the output folder
};

// How many entries a list copies at once, at most: options.workers, or as many as the machine
// has cores, at most 8. A list of fewer entries takes fewer.
int workersWanted(const ExtractionOptions &options);

// Extracts the entries, each by every rule of Extractor, several at once on threads of their
// own (see ExtractionOptions::workers), the result that of extracting them in list order on one
// thread: what each makes is decided in list order, on the calling thread while the others
// copy (see EntryTree); entries that make the same file are copied in list order, one after
// another, so that the last of them is the one written. A failing entry does not stop the
// others (no permission, a full disk, a read-only disk, a name refused, a file or folder in the
// way), unless it is a failure of the archive (it cannot be read, it has changed) or of the
// output folder (it has gone): then the entries not yet copied are not tried. A stop abandons
// the entries being copied, within one step of each, and keeps those already written. A single
// Extract is a list of one, on the calling thread.
ExtractionResult extractEntries(const ExtractionPlaces &places,
                                const std::vector<EntryTexts> &entries,
                                const CopyControl &control = {},
                                const ExtractionOptions &options = {});
