#pragma once

#include "core/archive/entrytable.h"
#include "core/platform/filestamp.h"
#include "core/failure.h"

#include <QString>

#include <optional>
#include <vector>

// One row of the entry list: its text and its item data, the entry's column in the entry table.
struct ListRow
{
    QString text;
    qint32 itemData = 0;
};

struct LoadResult
{
    QString countText;         // for the "Files:" count
    std::vector<ListRow> rows; // in record order; the detail fields are emptied when there are any
    std::optional<Failure> failure;
    std::optional<FileStamp> archive;  // the archive as opened, when it could be

};

// Reads the index of the archive at archivePath: the header, then every complete record front to
// back, each captured into a new column of table. Never reads entry data.
// An empty archivePath reads nothing and reports nothing. A file that cannot be opened lists
// nothing; a file that ends before its header or its last record lists the complete records
// it holds; both come with a failure.
LoadResult loadIndex(const QString &archivePath, EntryTable &table);
