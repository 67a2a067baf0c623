#pragma once

#include "core/archive/entryrecords.h"

// The entry table: every entry read in this run has a column, numbered from 1 on in the order
// read, on across loads; none is numbered twice. Its texts are made from its record when asked
// for. The table keeps the records appended last only: the list shows no row of an earlier
// load, and nothing else leads to its columns.
class EntryTable
{
public:
    // The records of a load take the next columns; their names are decoded through
    // namesCodePage (see EntryRecords).
    EntryRecords append(QByteArray records, unsigned namesCodePage = 0);
    // The last load's entries keep their columns; their names are decoded through
    // namesCodePage from now on.
    EntryRecords decodeNamesAs(unsigned namesCodePage);

    // The highest column so far; 0 before any entry was read.
    int lastColumn() const;

    // The texts that showing column puts into the fields, by field index; empty for a column
    // that is not one of the last load's, as column 0 is.
    DetailTexts column(int column) const;

private:
    EntryRecords m_lastLoad;
    int m_lastColumn = 0;
};
