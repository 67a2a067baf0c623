#pragma once

#include "core/extract/extractentries.h"

#include <optional>
#include <vector>

// An extraction as the console tool runs it: on threads of its own while this one shows the
// progress, where standard error is a terminal, and turns Ctrl+C into a cancel; bytes is what
// the entries hold, for the progress. pauseMidCopy holds the copy up for tests (see
// ExtractionWatch).
ExtractionResult extractShowingProgress(const ExtractionPlaces &places,
                                        const std::vector<EntryTexts> &entries, qint64 bytes,
                                        const ExtractionOptions &options, bool pauseMidCopy);

// The exit status of an extraction that has ended.
int extractionStatus(const ExtractionResult &result, const ExtractionPlaces &places);

// The window's closing message of entries extracted into folder: on standard output when
// every entry was written, else on standard error. False where standard output took no message.
bool reportExtraction(const ExtractionResult &result, const QString &folder,
                      std::optional<int> listedCount);
