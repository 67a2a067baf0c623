#include "core/archive/detailfields.h"

#include "core/platform/ansitext.h"
#include "core/text/fieldtext.h"
#include "core/text/numbertext.h"

using namespace Qt::StringLiterals;

QString fileNameText(const ArcIndex::Record &record, AnsiText &ansi)
{
    // The field keeps the name only up to its first NUL; in the ANSI code pages a NUL byte is
    // always a NUL character, so decoding the bytes before it gives the same text for less.
    const qsizetype nul = record.name.indexOf('\0');
    const QByteArrayView name = nul < 0 ? record.name : record.name.first(nul);

    // Built in place: the list asks for this text row by row, type-ahead for every row.
    QString fileName(1 + ansi.roomFor(name), Qt::Uninitialized);
    fileName[0] = u'\\';
    QChar *const end = ansi.decodeInto(fileName.data() + 1, name);
    fileName.truncate(end - fileName.constData());
    return fileName;
}

DetailTexts recordTexts(const ArcIndex::Record &record, AnsiText &ansi)
{
    DetailTexts texts;
    texts[FileNameField] = fileNameText(record, ansi);
    texts[OffsetField] = decimalText(record.offset);
    texts[SizeField] = decimalText(record.size);
    texts[Unk1Field] = hexText(record.unk1);
    texts[Unk2Field] = hexText(record.unk2);
    texts[Unk3Field] = hexText(record.unk3);
    return texts;
}

QString capturedText(QString text)
{
    // Taken and handed on by value: the load runs this on six texts of every entry.
    text = textBeforeNul(std::move(text));
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    qsizetype begin = 0;
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    if (begin > 0)
        text.remove(0, begin);
    return text;
}
