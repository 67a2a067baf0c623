#include "core/archive/entrytable.h"

EntryRecords EntryTable::append(QByteArray records, unsigned namesCodePage)
{
    m_lastLoad = EntryRecords(std::move(records), m_lastColumn + 1, namesCodePage);
    m_lastColumn += m_lastLoad.count();
    return m_lastLoad;
}

EntryRecords EntryTable::decodeNamesAs(unsigned namesCodePage)
{
    m_lastLoad = m_lastLoad.withNamesCodePage(namesCodePage);
    return m_lastLoad;
}

int EntryTable::lastColumn() const
{
    return m_lastColumn;
}

DetailTexts EntryTable::column(int column) const
{
    const int entry = column - m_lastLoad.column(0);
    if (entry < 0 || entry >= m_lastLoad.count())
        return {};
    return m_lastLoad.texts(entry);
}
