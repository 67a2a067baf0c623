#pragma once

#include <QByteArrayView>
#include <QString>

// The rows of the hex view, 16 bytes of an entry each:
//   00000058  00000000  48 65 6C 6C 6F 0A 00 00  00 00 00 00 00 00 00 00  Hello...........
// the offset of the row's first byte in the archive and in the entry (8 hexadecimal digits
// each), its bytes in hexadecimal with a gap after the eighth, and the same bytes as
// Windows-1252 text, with a dot for every byte that shows no character (controls, the soft
// hyphen).

constexpr int HexRowBytes = 16;

// The rows an entry of size bytes fills; the last one may be short.
qint64 hexRowCount(qint64 size);

// The row of bytes (at most 16) that start at entryOffset of an entry that starts at
// archiveOffset of the archive. A short row keeps its text column where full rows have it.
QString hexRowText(qint64 archiveOffset, qint64 entryOffset, QByteArrayView bytes);

// The column, in characters from the row's start, of the first hexadecimal digit of byte
// (0 to 15) of a row, and of its character; a full row is HexRowWidth characters wide.
int hexDigitsColumn(int byte);
int hexCharColumn(int byte);
constexpr int HexRowWidth = 86;

// The heading above the rows, in their columns.
QString hexHeading();

// Bytes that start at entryOffset of an entry as hex text, as the view copies them: two digits
// each, a space between them, a line break (LF) where a row of the view ends.
QString hexBytesText(qint64 entryOffset, QByteArrayView bytes);
