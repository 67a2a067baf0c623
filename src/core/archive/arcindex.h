#pragma once

#include <QByteArrayView>
#include <QtGlobal>

// The index of an ARC archive: an 8-byte header at offset 0, then one 80-byte record per entry.
// All integers are little-endian.
namespace ArcIndex {

constexpr qsizetype HeaderSize = 8;
constexpr qsizetype RecordSize = 80;
constexpr qsizetype NameSize = 64;

struct Header
{
    QByteArrayView signature;  // 4 bytes, never checked
    quint16 headerField = 0;   // meaning unknown, never checked
    qint16 count = 0;          // a negative count lists nothing
};

struct Record
{
    QByteArrayView name;  // 64 bytes of ANSI text, filled up with NUL bytes
    quint32 unk1 = 0;
    qint32 size = 0;
    quint16 unk2 = 0;
    quint16 unk3 = 0;
    qint32 offset = 0;
};

// Both read HeaderSize or RecordSize bytes at data; the views point into data.
Header readHeader(const char *data);
Record readRecord(const char *data);

// Where record k starts.
constexpr qint64 recordOffset(qint64 k)
{
    return HeaderSize + RecordSize * k;
}

} // namespace ArcIndex
