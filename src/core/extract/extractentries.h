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
    int writtenCount = 0;
    std::vector<EntryFailure> failures;   // every one, in list order
    bool cancelled = false;
    std::optional<Failure> setupFailure;  // nothing could be extracted: no entry was tried
    int untriedCount = 0;  // after a failure that would meet every entry after it
};

// Extracts the entries in list order, each by every rule of Extractor::extract(). A failing
// entry does not stop the others, unless its failure would meet them all (the archive has
// changed since it was listed, the disk is full or read-only, no file may be made in the output
// folder): then the entries after it are not tried. A stop abandons the
// entry being copied and keeps those already written. A single Extract is a list of one.
ExtractionResult extractEntries(const ExtractionPlaces &places, const std::vector<EntryTexts> &entries,
                                const CopyControl &control = {},
                                const ExtractionOptions &options = {});
