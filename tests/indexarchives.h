#pragma once

#include "arcwriter.h"
#include "core/archive/entryrecords.h"

#include <QMetaType>

#include <vector>

// An index as a table row: its records, the entries of one load.
using IndexRecords = std::vector<ArcWriter::Record>;
Q_DECLARE_METATYPE(IndexRecords)

// The entries of one load of an archive with records, the first in column 1.
inline EntryRecords entryRecords(const IndexRecords &records)
{
    ArcWriter writer;
    for (const ArcWriter::Record &record : records)
        writer.record(record);
    return EntryRecords(writer.bytes().mid(ArcIndex::HeaderSize), 1);
}
