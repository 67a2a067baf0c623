#pragma once

#include "core/extract/extractentries.h"

#include <optional>

// The one message that reports the failed entries of total: how many, the first few with
// their names and reasons, how many more, and how many were written below outputFolder (as
// extractedText() says it), or, when the work was cancelled, how many of total; or why nothing
// could be extracted. None when no entry failed.
std::optional<Failure> extractionFailure(const ExtractionResult &result, int total,
                                         const QString &outputFolder,
                                         std::optional<int> listedCount = std::nullopt);

// Every failed entry with its reason, one a line (LF): the details of extractionFailure()'s
// message.
QString failureList(const ExtractionResult &result);

// How many entries were extracted, and below which folder, in the system's notation (none
// where it is empty): all that the end of an "Extract all" says when every entry was written.
// When the entries were some of the listedCount entries listed (those a filter shows, those
// selected), of how many.
QString extractedText(int writtenCount, const QString &outputFolder,
                      std::optional<int> listedCount = std::nullopt);

// What a cancelled "Extract all" of total entries says when no entry failed.
QString cancelledText(int writtenCount, int total, const QString &outputFolder);
