/*
 * Formats entry bytes as fixed-column rows for display and as plain hex for copying. Rows and
 * heading both take their byte positions from hexDigitsColumn and hexCharColumn, so a layout
 * change there moves both. The offsets sit at fixed columns 0 and 10, which the spacing inside the
 * heading's text has to match.
 */
#include "core/preview/hexrow.h"

#include "core/text/numbertext.h"
#include "core/text/windows1252.h"

using namespace Qt::StringLiterals;

namespace {

// Writes value as 8 uppercase hexadecimal digits at out.
void writeOffset(QChar *out, qint64 value)
{
    for (int i = 7; i >= 0; --i, value >>= 4)
        out[i] = QChar(HexDigits[value & 0xF]);
}

} // namespace

qint64 hexRowCount(qint64 size)
{
    // Rounds up: 17 bytes give (17 + 15) / 16 = 2 rows, and 0 bytes give none.
    return (size + HexRowBytes - 1) / HexRowBytes;
}

int hexDigitsColumn(int byte)
{
    return 20 + 3 * byte + (byte >= 8 ? 1 : 0);
}

int hexCharColumn(int byte)
{
    return 70 + byte;
}

QString hexRowText(qint64 archiveOffset, qint64 entryOffset, QByteArrayView bytes)
{
    const int count = int(std::min<qsizetype>(bytes.size(), HexRowBytes));
    // Spaces fill the row first, so the digits a short row lacks stay blank.
    QString row(hexCharColumn(count), u' ');
    QChar *out = row.data();
    writeOffset(out, archiveOffset + entryOffset);
    writeOffset(out + 10, entryOffset);
    for (int i = 0; i < count; ++i) {
        // A plain char may be signed, and a negative value would index outside HexDigits.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[hexDigitsColumn(i)] = QChar(HexDigits[byte >> 4]);
        out[hexDigitsColumn(i) + 1] = QChar(HexDigits[byte & 0xF]);
        const QChar shown = windows1252Char(byte);
        out[hexCharColumn(i)] = shown.isPrint() ? shown : QChar(u'.');
    }
    return row;
}

QString hexHeading()
{
    QString heading = u"Archive   Entry"_s.leftJustified(hexCharColumn(0), u' ');
    for (int i = 0; i < HexRowBytes; ++i) {
        heading[hexDigitsColumn(i)] = u'0';
        heading[hexDigitsColumn(i) + 1] = QChar(HexDigits[i]);
    }
    return heading + u"Windows-1252"_s;
}

QString hexBytesText(qint64 entryOffset, QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Breaks follow the offset in the entry, not the index: from entryOffset 14, the first
        // comes before the third byte.
        if (i > 0)
            text += (entryOffset + i) % HexRowBytes == 0 ? u'\n' : u' ';
        const auto byte = static_cast<unsigned char>(bytes[i]);
        text += QChar(HexDigits[byte >> 4]);
        text += QChar(HexDigits[byte & 0xF]);
    }
    return text;
}
