#pragma once

#include "core/archive/entrytable.h"
#include "core/platform/filestamp.h"
#include "core/failure.h"

#include <QString>

#include <optional>

struct LoadResult
{
    QString countText;     // for the "Files:" count
    EntryRecords entries;  // the list's rows; the detail fields are emptied when there are any
    std::optional<Failure> failure;
    std::optional<FileStamp> archive;  // the archive as opened, when it could be
};

// Reads the index of the archive at archivePath: the header, then every complete record front to
// back, the complete ones kept as the entries of table's next columns. Never reads entry data.
// An empty archivePath reads nothing and reports nothing. A file that cannot be opened lists
// nothing; a file that ends before its header or its last record lists the complete records
// it holds; both come with a failure. The names are decoded through namesCodePage, one that
// AnsiText knows, 0 for the system's.
LoadResult loadIndex(const QString &archivePath, EntryTable &table, unsigned namesCodePage = 0);
