#include "core/archive/entryrecords.h"

#include "core/platform/ansitext.h"

#include <map>

namespace {

#ifdef Q_OS_WIN
// The system's converter, asked call by call: one costs nothing to make, and none is kept.
// A kept one would be a thread_local with a destructor, which MinGW's runtime runs after it
// has freed the thread's own storage: a thread that had decoded names crashed as it ended.
template<typename Decode>
auto decodedNames(unsigned codePage, Decode decode)
{
    AnsiText decoder(codePage);
    return decode(decoder);
}
#else
// One converter a code page and thread, kept: Qt's for a code page of ICU takes longer to make
// than a name takes to decode, and a find reads every name. Each text is decoded on its own.
template<typename Decode>
auto decodedNames(unsigned codePage, Decode decode)
{
    thread_local std::map<unsigned, AnsiText> decoders;
    return decode(decoders.try_emplace(codePage, codePage).first->second);
}
#endif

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
    DetailTexts texts = decodedNames(m_namesCodePage, [&](AnsiText &decoder) {
        return recordTexts(record(entry), decoder);
    });
    for (QString &text : texts)
        text = capturedText(std::move(text));
    return texts;
}

QString EntryRecords::rowText(int entry) const
{
    return capturedText(decodedNames(m_namesCodePage, [&](AnsiText &decoder) {
        return fileNameText(record(entry), decoder);
    }));
}
