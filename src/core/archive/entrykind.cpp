#include "core/archive/entrykind.h"

#include "core/preview/textpreview.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

quint8 byteAt(QByteArrayView bytes, qsizetype i)
{
    return quint8(bytes[i]);
}

quint32 littleEndian16(QByteArrayView bytes, qsizetype i)
{
    return byteAt(bytes, i) | quint32(byteAt(bytes, i + 1)) << 8;
}

quint32 littleEndian32(QByteArrayView bytes, qsizetype i)
{
    return littleEndian16(bytes, i) | littleEndian16(bytes, i + 2) << 16;
}

// BITMAPFILEHEADER, then the size of one of the info headers Windows and OS/2 write.
bool isBmp(QByteArrayView start)
{
    if (start.size() < 18 || !start.startsWith("BM"))
        return false;
    const quint32 infoSize = littleEndian32(start, 14);
    for (const quint32 known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        if (infoSize == known)
            return true;
    }
    return false;
}

// An MPEG audio frame header of layer III: the sync bits, a version and a layer that exist, a
// bit rate other than "free" and "bad", a sample rate that exists.
bool isMp3Frame(QByteArrayView start)
{
    if (start.size() < 4 || byteAt(start, 0) != 0xFF || (byteAt(start, 1) & 0xE0) != 0xE0)
        return false;
    const int version = (byteAt(start, 1) >> 3) & 3;
    const int layer = (byteAt(start, 1) >> 1) & 3;
    const int bitRate = byteAt(start, 2) >> 4;
    const int sampleRate = (byteAt(start, 2) >> 2) & 3;
    return version != 1 && layer == 1 && bitRate != 0 && bitRate != 15 && sampleRate != 3;
}

bool isMp3(QByteArrayView start)
{
    if (start.size() >= 10 && start.startsWith("ID3") && byteAt(start, 3) >= 2 && byteAt(start, 3) <= 4)
        return true;
    return isMp3Frame(start);
}

// The 18 bytes of a TGA header: a colour map type of 0 or 1 that fits the image type (colour
// mapped ones need a map of a known entry size), a width and a height, a depth the type can
// have, and the descriptor's interleave bits clear.
bool isTga(QByteArrayView start)
{
    if (start.size() < 18)
        return false;
    const int mapType = byteAt(start, 1);
    const int imageType = byteAt(start, 2);
    const int mapEntryBits = byteAt(start, 7);
    const quint32 width = littleEndian16(start, 12);
    const quint32 height = littleEndian16(start, 14);
    const int depth = byteAt(start, 16);
    const int descriptor = byteAt(start, 17);
    if (mapType > 1 || width == 0 || height == 0 || (descriptor & 0xC0) != 0
        || (descriptor & 0x0F) > depth)
        return false;
    switch (imageType) {
    case 1:
    case 9:
        return mapType == 1 && (depth == 8 || depth == 16)
                && (mapEntryBits == 15 || mapEntryBits == 16 || mapEntryBits == 24 || mapEntryBits == 32);
    case 2:
    case 10:
        return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    case 3:
    case 11:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

} // namespace

QString kindName(EntryKind kind)
{
    static const std::array<QString, EntryKindCount> Names = {
            u"DDS"_s, u"PNG"_s, u"TGA"_s, u"JPEG"_s, u"BMP"_s, u"OGG"_s, u"WAV"_s, u"MP3"_s, u"Text"_s, u"Unknown"_s};
    return Names[std::size_t(kind)];
}

std::optional<EntryKind> kindOfName(QStringView fileNameText)
{
    while (fileNameText.endsWith(u'.') || fileNameText.endsWith(u' '))
        fileNameText.chop(1);
    const qsizetype dot = fileNameText.lastIndexOf(u'.');
    if (dot < 0 || fileNameText.indexOf(u'\\', dot) >= 0 || fileNameText.indexOf(u'/', dot) >= 0)
        return std::nullopt;
    const QStringView extension = fileNameText.sliced(dot + 1);
    static const std::pair<QStringView, EntryKind> Extensions[] = {
            {u"dds", EntryKind::Dds},  {u"png", EntryKind::Png},  {u"tga", EntryKind::Tga},
            {u"jpg", EntryKind::Jpeg}, {u"jpeg", EntryKind::Jpeg}, {u"jpe", EntryKind::Jpeg},
            {u"jfif", EntryKind::Jpeg}, {u"bmp", EntryKind::Bmp},  {u"dib", EntryKind::Bmp},
            {u"ogg", EntryKind::Ogg},  {u"oga", EntryKind::Ogg},  {u"wav", EntryKind::Wav},
            {u"mp3", EntryKind::Mp3},  {u"txt", EntryKind::Text},
    };
    for (const auto &[known, kind] : Extensions) {
        if (extension.compare(known, Qt::CaseInsensitive) == 0)
            return kind;
    }
    return std::nullopt;
}

EntryKind kindOfBytes(QByteArrayView start)
{
    start = start.first(std::min(start.size(), SniffedBytes));
    if (start.startsWith("DDS "))
        return EntryKind::Dds;
    if (start.startsWith("\x89PNG\r\n\x1a\n"))
        return EntryKind::Png;
    if (start.startsWith("\xFF\xD8\xFF"))
        return EntryKind::Jpeg;
    if (isBmp(start))
        return EntryKind::Bmp;
    if (start.startsWith("OggS"))
        return EntryKind::Ogg;
    if (start.size() >= 12 && (start.startsWith("RIFF") || start.startsWith("RIFX") || start.startsWith("RF64"))
        && start.sliced(8, 4) == "WAVE")
        return EntryKind::Wav;
    if (isMp3(start))
        return EntryKind::Mp3;
    if (isTga(start))
        return EntryKind::Tga;
    if (looksLikeText(start))
        return EntryKind::Text;
    return EntryKind::Unknown;
}
