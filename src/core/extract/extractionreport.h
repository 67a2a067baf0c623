#pragma once

#include "core/extract/extractentries.h"

#include <optional>

// The one message that reports the failed entries of total: how many, the first few with
// their names and reasons, how many more, and how many were written below outputFolder, as
// extractedText() says it; or why nothing could be extracted. None when every entry was written
// or the work was cancelled.
std::optional<Failure> extractionFailure(const ExtractionResult &result, int total,
                                         const QString &outputFolder,
                                         std::optional<int> listedCount = std::nullopt);

// How many entries were extracted, and below which folder, in the system's notation: all that
// the end of an "Extract all" says when every entry was written. When the entries were some of
// the listedCount entries listed (those a filter shows, those selected), of how many.
QString extractedText(int writtenCount, const QString &outputFolder,
                      std::optional<int> listedCount = std::nullopt);
