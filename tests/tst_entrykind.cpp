/*
 * Checks the two ways of telling what an archive entry holds. kindOfName goes by the extension and
 * gives an empty optional where that settles nothing, while kindOfBytes goes by the start of the
 * data and answers Unknown instead. Qt Test runs each _data slot before the test of the same name
 * and then calls that test once per row, so a new case needs only a new row.
 */
#include "core/archive/entrykind.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The test table checks a column's type by its meta type when a row is filled and fetched. The
// macro has to stand outside any namespace, so it comes before the unnamed one.
Q_DECLARE_METATYPE(std::optional<EntryKind>)

namespace {

// A TGA file starts with no mark, so it can be told only by header fields that make sense
// together. Width and height are 16-bit little-endian fields of which only the low byte is set
// here: pass at most 255, since 256 would become 0.
QByteArray tgaHeader(int mapType, int imageType, int mapBits, int width, int height, int depth,
                     int descriptor)
{
    QByteArray header(18, '\0');
    header[1] = char(mapType);
    header[2] = char(imageType);
    header[7] = char(mapBits);
    header[12] = char(width);
    header[14] = char(height);
    header[16] = char(depth);
    header[17] = char(descriptor);
    return header;
}

} // namespace

// The kind of an entry: from its name where it says one, else from its first bytes.
class tst_EntryKind final : public QObject
{
    Q_OBJECT

private slots:
    void fromTheName_data();
    void fromTheName();
    void fromTheFirstBytes_data();
    void fromTheFirstBytes();
};

void tst_EntryKind::fromTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<EntryKind>>("kind");
    QTest::newRow("dds") << u"\\textures\\a.dds"_s << std::optional(EntryKind::Dds);
    QTest::newRow("upper case") << u"\\A.PNG"_s << std::optional(EntryKind::Png);
    QTest::newRow("tga") << u"\\a.tga"_s << std::optional(EntryKind::Tga);
    QTest::newRow("jpg") << u"\\a.jpg"_s << std::optional(EntryKind::Jpeg);
    QTest::newRow("jpeg") << u"\\a.JPEG"_s << std::optional(EntryKind::Jpeg);
    QTest::newRow("bmp") << u"\\a.bmp"_s << std::optional(EntryKind::Bmp);
    QTest::newRow("ogg") << u"\\a.ogg"_s << std::optional(EntryKind::Ogg);
    QTest::newRow("wav") << u"\\a.wav"_s << std::optional(EntryKind::Wav);
    QTest::newRow("mp3") << u"\\a.mp3"_s << std::optional(EntryKind::Mp3);
    QTest::newRow("txt") << u"\\a.txt"_s << std::optional(EntryKind::Text);
    QTest::newRow("dots and spaces at the end, as Windows drops them")
            << u"\\a.dds. ."_s << std::optional(EntryKind::Dds);
    // Only what follows the last dot counts: "bak" decides here, and the "dds" before it is not a
    // fallback.
    QTest::newRow("the last extension") << u"\\a.dds.bak"_s << std::optional<EntryKind>();
    QTest::newRow("another extension") << u"\\a.map"_s << std::optional<EntryKind>();
    QTest::newRow("no extension") << u"\\readme"_s << std::optional<EntryKind>();
    QTest::newRow("a folder's extension is not the file's") << u"\\a.dds\\b"_s << std::optional<EntryKind>();
    QTest::newRow("nothing but the extension") << u"\\.png"_s << std::optional(EntryKind::Png);
}

void tst_EntryKind::fromTheName()
{
    QFETCH(QString, name);
    QFETCH(std::optional<EntryKind>, kind);
    QCOMPARE(kindOfName(name), kind);
}

void tst_EntryKind::fromTheFirstBytes_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<EntryKind>("kind");

    const QByteArray zeros(64, '\0');
    // The "|" is 0x7C, or 124, the header size that a DDS file gives right after its four-byte
    // mark.
    QTest::newRow("DDS") << QByteArray("DDS |") + zeros << EntryKind::Dds;
    QTest::newRow("PNG") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << EntryKind::Png;
    QTest::newRow("JPEG") << QByteArray::fromHex("ffd8ffe000104a464946") << EntryKind::Jpeg;
    // The info header's size stands at offset 14, after the 14-byte file header: 0x28, or 40,
    // here, and 0x0C, or 12, in the OS/2 row. The row after that has 0x29, or 41, so "BM" alone is
    // not enough.
    QTest::newRow("BMP with a Windows info header")
            << QByteArray::fromHex("424d3604000000000000360000002800000001000000") << EntryKind::Bmp;
    QTest::newRow("BMP with an OS/2 info header")
            << QByteArray::fromHex("424d1a000000000000001a0000000c000000") << EntryKind::Bmp;
    QTest::newRow("BM and no info header a bitmap has")
            << QByteArray::fromHex("424d3604000000000000360000002900000001000000") << EntryKind::Unknown;
    // The length is given because the literal holds a NUL, at which QByteArray would otherwise
    // stop.
    QTest::newRow("OGG") << QByteArray("OggS\0\x02", 6) + zeros << EntryKind::Ogg;
    QTest::newRow("WAV") << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) << EntryKind::Wav;
    QTest::newRow("a RIFF of another form") << QByteArray("RIFF\x24\0\0\0AVI LIST", 16) << EntryKind::Unknown;
    QTest::newRow("MP3 with an ID3 tag") << QByteArray("ID3\x03\0\0\0\0\x10\x2f", 10) << EntryKind::Mp3;
    // In the second byte, 0xFB, the bits after the sync say MPEG 1 and layer III. The high half of
    // 0x90 is bit rate index 9, which is 128 kbit/s for that layer.
    QTest::newRow("MP3 frame, MPEG 1 layer III, 128 kbit/s")
            << QByteArray::fromHex("fffb9064") + zeros << EntryKind::Mp3;
    QTest::newRow("MPEG 2 layer III") << QByteArray::fromHex("fff39064") + zeros << EntryKind::Mp3;
    QTest::newRow("a frame of layer II is no MP3") << QByteArray::fromHex("fffd9064") + zeros << EntryKind::Unknown;
    // Bit rate index 0 means a free rate, which is not accepted as a sign of an MP3.
    QTest::newRow("a frame of a free bit rate") << QByteArray::fromHex("fffb0064") + zeros << EntryKind::Unknown;
    QTest::newRow("TGA, true colour") << tgaHeader(0, 2, 0, 64, 64, 32, 8) << EntryKind::Tga;
    QTest::newRow("TGA, run-length grey") << tgaHeader(0, 11, 0, 64, 64, 8, 0) << EntryKind::Tga;
    QTest::newRow("TGA, colour mapped") << tgaHeader(1, 1, 24, 64, 64, 8, 0) << EntryKind::Tga;
    // Differs from the row above only in the map type: image type 1 looks its colours up in a map,
    // and 0 says there is none.
    QTest::newRow("a colour mapped TGA needs a map") << tgaHeader(0, 1, 24, 64, 64, 8, 0) << EntryKind::Unknown;
    QTest::newRow("TGA of no width") << tgaHeader(0, 2, 0, 0, 64, 32, 8) << EntryKind::Unknown;
    QTest::newRow("TGA of a depth its type cannot have") << tgaHeader(0, 3, 0, 64, 64, 24, 0) << EntryKind::Unknown;
    // 0x48 is 0x40, one of the two interleave bits, plus the 8 alpha bits that the true colour row
    // has as well.
    QTest::newRow("TGA with interleave bits") << tgaHeader(0, 2, 0, 64, 64, 32, 0x48) << EntryKind::Unknown;
    QTest::newRow("TGA with more alpha bits than pixel bits") << tgaHeader(0, 3, 0, 64, 64, 8, 0x0F)
                                                              << EntryKind::Unknown;
    QTest::newRow("text") << QByteArray("[zone]\r\nname=forest\r\n") << EntryKind::Text;
    // FF FE also begins with the 11 set bits of an MPEG frame's sync, but its layer bits say layer
    // I, so it must not pass for an MP3.
    QTest::newRow("UTF-16 text after its mark") << QByteArray("\xFF\xFEh\0i\0", 6) << EntryKind::Text;
    QTest::newRow("nothing known") << QByteArray::fromHex("00010203040506070809") << EntryKind::Unknown;
    QTest::newRow("no bytes") << QByteArray() << EntryKind::Unknown;
    // Without its fourth byte the mark does not count, and what is left is three plain letters.
    QTest::newRow("a mark cut short") << QByteArray("DDS") << EntryKind::Text;
    QTest::newRow("only the first 64 bytes count")
            << QByteArray(64, 'a') + QByteArray(1, '\0') << EntryKind::Text;
}

void tst_EntryKind::fromTheFirstBytes()
{
    QFETCH(QByteArray, start);
    QFETCH(EntryKind, kind);
    // Both sides go through kindName, so two kinds count as different here only where their names
    // differ.
    QCOMPARE(kindName(kindOfBytes(start)), kindName(kind));
}

QTEST_GUILESS_MAIN(tst_EntryKind)
#include "tst_entrykind.moc"
