/*
 * Holds entry detail texts in a growing run of columns that starts with one, so lastColumn() of a
 * new table is 0.
 */
#include "entrytable.h"

#include <algorithm>

EntryTable::EntryTable()
    : m_columns(1)
{
}

void EntryTable::reserveColumns(int more)
{
    // Grows by at least doubling, so that load after load the columns are not moved each time.
    const std::size_t needed = m_columns.size() + std::size_t(more);
    // With 4 columns in a capacity of 4, one more reserves max(5, 8) = 8.
    if (needed > m_columns.capacity())
        m_columns.reserve(std::max(needed, 2 * m_columns.capacity()));
}

int EntryTable::appendColumn()
{
    m_columns.emplace_back();
    return lastColumn();
}

void EntryTable::captureFields(int column, DetailTexts &fields)
{
    DetailTexts &stored = m_columns.at(std::size_t(column));
    for (std::size_t field = 0; field < fields.size(); ++field) {
        stored[field] = capturedText(std::move(fields[field]));
        fields[field].clear();
    }
}

const DetailTexts &EntryTable::column(int column) const
{
    // at() throws on an index out of range; appendColumn() can invalidate the reference given.
    return m_columns.at(std::size_t(column));
}

int EntryTable::lastColumn() const
{
    return int(m_columns.size()) - 1;
}
