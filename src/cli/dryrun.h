#pragma once

#include "cli/listedindex.h"
#include "core/extract/extractor.h"

#include <QString>

#include <vector>

// veltrane-cli extract --dry-run: what extracting the entries found (by their places in the
// index) into folder would do, told from the index alone: the file each would become, on
// standard output, and why one would not be extracted, on standard error; texts are their
// detail-field texts, among those that would go where programs take their settings from.
// Makes nothing. Gives the exit status: some would not be extracted, or all would.
int dryRun(const ListedIndex &index, const std::vector<int> &found,
           const std::vector<EntryTexts> &texts, const std::vector<int> &among,
           const QString &folder);
