#include "gamearchive.h"

namespace {

// The first bytes of each kind, and what the rest is filled with.
struct Kind
{
    const char *extension;
    QByteArray start;
    char fill;
};

const Kind Kinds[] = {
        {".dds", QByteArray("DDS |") + QByteArray(3, '\0'), '\0'},
        {".dds", QByteArray("DDS |") + QByteArray(3, '\0'), '\0'},
        {".tga", QByteArray::fromHex("000002000000000000000000400040002008"), '\x7F'},
        {".png", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"), '\0'},
        {".wav", QByteArray("RIFF\x10\0\0\0WAVEfmt ", 16), '\0'},
        {".ogg", QByteArray("OggS\0\x02", 6), '\0'},
        {".mp3", QByteArray("ID3\x03\0\0\0\0\0\0", 10), '\0'},
        {".txt", QByteArray("; settings of the zone\r\n"), 'a'},
        {".jpg", QByteArray::fromHex("ffd8ffe000104a464946"), '\0'},
        {".bmp", QByteArray::fromHex("424d3604000000000000360000002800"), '\0'},
};
constexpr int KindCount = int(sizeof(Kinds) / sizeof(Kinds[0]));

} // namespace

ArcWriter gameArchive(int count, int areas, int zones)
{
    ArcWriter writer;
    for (int i = 0; i < count; ++i) {
        const Kind &kind = Kinds[i % KindCount];
        QByteArray name;
        if (i % 97 == 0) {
            name = "readme_" + QByteArray::number(i);
        } else {
            const int folder = i % (areas * zones);
            name = "data\\area" + QByteArray::number(folder / zones) + "\\zone"
                    + QByteArray::number(folder % zones) + "\\asset_" + QByteArray::number(i);
        }
        if (i % 5 != 4)
            name += kind.extension;
        const int size = 256 + (i * 2654435761u) % 4096;
        writer.entry(name, kind.start + QByteArray(size - kind.start.size(), kind.fill),
                     quint32(i) * 2654435761u, quint16(i), quint16(~i));
    }
    return writer;
}
