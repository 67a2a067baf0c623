#pragma once

#include "core/archive/detailfields.h"

#include <deque>

// The entry table: the texts of every entry read in this run, one column per entry. Row r (1 to 6) of a
// column holds the text of detail field r - 1; row 0 and column 0 are never written. Columns
// are numbered on across loads and never removed.
class EntryTable
{
public:
    EntryTable();

    // The new column's number: the highest so far plus one. Its texts are empty.
    int appendColumn();

    // Stores into column the text each field reads back after trimming.
    void captureFields(int column, DetailTexts fields);

    // The texts that showing the column puts into the fields, by field index.
    const DetailTexts &column(int column) const;

    int lastColumn() const;

private:
    // A deque: appending never moves the columns already there, however many loads came before.
    std::deque<DetailTexts> m_columns;
};
