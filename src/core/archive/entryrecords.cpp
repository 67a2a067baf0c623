#include "core/archive/entryrecords.h"

#include "core/platform/ansitext.h"

#include <QThreadStorage>

#include <map>

namespace {

// One converter a code page and thread, kept: Qt's for a code page of ICU takes longer to make
// than a name takes to decode, and a find reads every name. Each text is decoded on its own.
// In Qt's storage of each thread, not thread_local: with mingw-w64 a thread_local's memory may
// be freed before its destructor runs as its thread ends, which then crashes.
AnsiText &namesDecoder(unsigned codePage)
{
    static QThreadStorage<std::map<unsigned, AnsiText>> decoders;
    return decoders.localData().try_emplace(codePage, codePage).first->second;
}

} // namespace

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
    DetailTexts texts = recordTexts(record(entry), namesDecoder(m_namesCodePage));
    for (QString &text : texts)
        text = capturedText(std::move(text));
    return texts;
}

QString EntryRecords::rowText(int entry) const
{
    return capturedText(fileNameText(record(entry), namesDecoder(m_namesCodePage)));
}
