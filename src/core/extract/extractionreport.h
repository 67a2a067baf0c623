#pragma once

#include "core/extract/extractentries.h"

#include <optional>

// The one message that reports the failed entries of total: how many, the first few with
// their names and reasons, how many more, and how many were written below outputFolder; or
// why nothing could be extracted. None when every entry was written or the work was
// cancelled.
std::optional<Failure> extractionFailure(const ExtractionResult &result, int total,
                                         const QString &outputFolder);

// How many entries were extracted, and below which folder, in the system's notation: all that
// the end of an "Extract all" says when every entry was written.
QString extractedText(int writtenCount, const QString &outputFolder);
