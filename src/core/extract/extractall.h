#pragma once

#include "extraction.h"

#include <functional>
#include <vector>

// Told, as "Extract all" goes on, which entry (counted from 0) is being copied and how many of
// its bytes are copied so far; answering false stops the work at once.
using ExtractAllProgress = std::function<bool(int entry, qint64 copied, qint64 size)>;

// The detail-field texts of one entry that its extraction works from.
struct EntryTexts
{
    QString fileNameText;  // "Filename:" a backslash and the entry's relative path
    QString offsetText;    // "Offset:"
    QString sizeText;      // "Size:"
};

struct EntryFailure
{
    QString name;  // the "Filename:" text
    Failure failure;
};

struct ExtractAllResult
{
    int writtenCount = 0;
    int failedCount = 0;
    std::vector<EntryFailure> firstFailures;  // the first few, in list order
    bool cancelled = false;
    std::optional<Failure> setupFailure;  // nothing could be extracted: no entry was tried
    int untriedCount = 0;  // after a failure that would meet every entry after it
};

// Extracts the entries in order, each from its texts, by every rule of a single extraction. A
// failing entry does not stop the others, unless its failure would meet them all (the archive
// has changed since it was listed): then the entries after it are not tried. A cancel abandons
// the entry being copied and keeps those already written.
ExtractAllResult extractAll(const ExtractionPlaces &places, const std::vector<EntryTexts> &entries,
                            const ExtractAllProgress &progress = {});

// The one message that reports the failed entries of total: how many, the first few with
// their names and reasons, how many more, and how many were written below outputFolder; or
// why nothing could be extracted. None when every entry was written or the work was
// cancelled.
std::optional<Failure> extractAllFailure(const ExtractAllResult &result, int total,
                                         const QString &outputFolder);

// How many entries were extracted, and below which folder, in the system's notation: all that
// the end of an "Extract all" says when every entry was written.
QString extractedText(int writtenCount, const QString &outputFolder);
