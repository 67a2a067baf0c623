#include "core/archive/entrytable.h"

EntryTable::EntryTable()
    : m_columns(1)
{
}

int EntryTable::appendColumn()
{
    m_columns.emplace_back();
    return lastColumn();
}

void EntryTable::captureFields(int column, DetailTexts fields)
{
    DetailTexts &stored = m_columns.at(std::size_t(column));
    for (std::size_t field = 0; field < fields.size(); ++field)
        stored[field] = capturedText(std::move(fields[field]));
}

const DetailTexts &EntryTable::column(int column) const
{
    return m_columns.at(std::size_t(column));
}

int EntryTable::lastColumn() const
{
    return int(m_columns.size()) - 1;
}
