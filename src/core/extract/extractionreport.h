#pragma once

#include "core/extract/extractentries.h"

#include <optional>

// What the end of an extraction tells the user, in the one form the window's message boxes,
// the drag and the command line all show: made here alone, from the result, without widgets.
struct ExtractionSummary
{
    // The critical message, "Error", its number and its text: why nothing could be extracted,
    // why a single entry was not, or (EntriesNotExtracted) which entries of a list were not.
    // None when nothing failed.
    std::optional<Failure> failure;
    // Behind the failure of a list ("Show Details..."): every entry not extracted with why,
    // grouped as in the message, one a line (LF). Empty otherwise.
    QString details;
    // When nothing failed: how many entries were written below which folder, or how many before
    // a cancel. Empty where nothing is said: a single entry written, or cancelled.
    QString information;
};

// What a list of entries ("Extract all", a selection, a drag) ends with, its entries extracted
// below outputFolder. The message of a list where some failed says how many of all, then names
// each that failed, grouped by reason (a heading: the error's number, with the system's or the
// tool's words for it), the groups in the order of their first entry, the entries of each in
// list order, set in below it: the first three of each group with why, the rest counted, and
// every one in the details. It ends with how many were not tried after a failure that stopped the run, and how
// many were written (as extractedText() says it), or cancelledText(). When the entries were
// some of the listedCount entries listed (those a filter shows, those selected), "N of M".
ExtractionSummary extractionSummary(const ExtractionResult &result, const QString &outputFolder,
                                    std::optional<int> listedCount = std::nullopt);

// What a single "Extract" ends with: the entry's own failure, or why nothing could be
// extracted; nothing when it was written or cancelled.
ExtractionSummary entrySummary(const ExtractionResult &result);

// How many entries were extracted, and below which folder, in the system's notation (none
// where it is empty): all that the end of a list says when every entry was written. When the
// entries were some of the listedCount entries listed (those a filter shows, those selected), of
// how many.
QString extractedText(int writtenCount, const QString &outputFolder,
                      std::optional<int> listedCount = std::nullopt);

// What a cancelled list of total entries says when no entry failed.
QString cancelledText(int writtenCount, int total, const QString &outputFolder);
