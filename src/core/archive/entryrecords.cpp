#include "core/archive/entryrecords.h"

#include "core/platform/ansitext.h"

EntryRecords::EntryRecords(QByteArray records, int firstColumn, unsigned namesCodePage)
    : m_records(std::move(records))
    , m_firstColumn(firstColumn)
    , m_namesCodePage(namesCodePage)
{
}

int EntryRecords::count() const
{
    return int(m_records.size() / ArcIndex::RecordSize);
}

int EntryRecords::column(int entry) const
{
    return m_firstColumn + entry;
}

ArcIndex::Record EntryRecords::record(int entry) const
{
    Q_ASSERT(entry >= 0 && entry < count());
    return ArcIndex::readRecord(m_records.constData() + qsizetype(entry) * ArcIndex::RecordSize);
}

EntryRecords EntryRecords::withNamesCodePage(unsigned namesCodePage) const
{
    return EntryRecords(m_records, m_firstColumn, namesCodePage);
}

DetailTexts EntryRecords::texts(int entry) const
{
    AnsiText ansi(m_namesCodePage);
    DetailTexts texts = recordTexts(record(entry), ansi);
    for (QString &text : texts)
        text = capturedText(std::move(text));
    return texts;
}

QString EntryRecords::rowText(int entry) const
{
    AnsiText ansi(m_namesCodePage);
    return capturedText(fileNameText(record(entry), ansi));
}
