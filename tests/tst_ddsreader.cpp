/*
 * Runs DDS files through the reader and compares the pixels, the layout or the refusal text that
 * comes out. Most files are put together in memory: a data function fills HeaderFields,
 * ddsHeader() turns them into bytes and the pixel data is appended; the block formats come from
 * files on disk instead. decode() then reads the header and, if that succeeds, one subimage, and
 * pixelsOf() brings the image into a single form for comparison. One test goes round the reader
 * and hands single blocks straight to the block decoders. The tests share no state, as each decode
 * has its own buffer and reader.
 */
#include "decode/ddsreader.h"
#include "decode/bcblocks.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// Bits of the header's first flags word, which tell which of its fields are filled in.
constexpr quint32 Caps = 0x1, Height = 0x2, Width = 0x4, PixelFormat = 0x1000, MipMapCount = 0x20000,
                  Depth = 0x800000;
// Bits of the flags word inside the pixel format, which tell how the FourCC, the bit count and the
// masks are to be read.
constexpr quint32 HasFourCC = 0x4, Rgb = 0x40, AlphaPixels = 0x1, AlphaOnly = 0x2,
                  Luminance = 0x20000, BumpDuDv = 0x80000;
// Bits of the second caps word. AllFaces is six bits, 0x400 to 0x8000, one for each face of a
// cube.
constexpr quint32 CubeMap = 0x200, AllFaces = 0xFC00, Volume = 0x200000;

// What a DDS header holds, as a test writes it.
struct HeaderFields
{
    // The defaults describe a 4 × 4 image in A8R8G8B8 without mip levels, so a test sets only what
    // it is about.
    int width = 4;
    int height = 4;
    int depth = 0;
    int mipMaps = 0;
    // The bits for mip levels and depth are left out here because ddsHeader() adds them when those
    // fields are not 0.
    quint32 flags = Caps | Height | Width | PixelFormat;
    quint32 formatFlags = Rgb | AlphaPixels;
    // This must stay exactly four bytes long: it is appended as it stands, and another length
    // would shift every field after it.
    QByteArray fourCC = QByteArray(4, '\0');
    quint32 bitCount = 32;
    // In the order red, green, blue, alpha. Luminance formats put their mask in the red place.
    std::array<quint32, 4> masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    quint32 caps2 = 0;
    // The DX10 header, where fourCC is "DX10".
    quint32 dxgiFormat = 0;
    quint32 dimension = 3;
    quint32 miscFlag = 0;
    quint32 arraySize = 1;
    quint32 alphaMode = 0;
};

// Writes the fields in file order: 4 bytes of magic and 124 of header make 128, and the DX10
// header adds five words of 4 bytes, which makes 148. The refusal tests count on both lengths.
// Values are not checked, so a test can also write a header that contradicts itself.
QByteArray ddsHeader(const HeaderFields &fields)
{
    QByteArray bytes("DDS ");
    // Each value goes out low byte first whatever the byte order of the machine: 124 becomes 7C 00
    // 00 00.
    const auto add = [&bytes](quint32 value) {
        char data[4];
        qToLittleEndian(value, data);
        bytes.append(data, 4);
    };
    // The header's own length, which does not count the four bytes of magic before it.
    add(124);
    add(fields.flags | (fields.mipMaps ? MipMapCount : 0) | (fields.depth ? Depth : 0));
    add(quint32(fields.height));
    add(quint32(fields.width));
    // The pitch stays 0, so none of the results expected of these files can rest on it.
    add(0);
    add(quint32(fields.depth));
    add(quint32(fields.mipMaps));
    // Eleven reserved words, which bring the bytes so far to 76, where the pixel format begins.
    bytes.append(44, '\0');
    // The length of the pixel format, this word included: size, flags, FourCC, bit count and four
    // masks are 8 × 4 = 32 bytes.
    add(32);
    add(fields.formatFlags);
    bytes.append(fields.fourCC);
    add(fields.bitCount);
    for (quint32 mask : fields.masks)
        add(mask);
    add(0x1000);
    add(fields.caps2);
    // Three unused words that fill the header up to 128 bytes.
    bytes.append(12, '\0');
    if (fields.fourCC == "DX10") {
        add(fields.dxgiFormat);
        add(fields.dimension);
        add(fields.miscFlag);
        add(fields.arraySize);
        add(fields.alphaMode);
    }
    return bytes;
}

// Copies exactly four bytes, zeros included, so a code may also be a number such as "\x24\0\0\0";
// fewer than four readable bytes are not allowed. The bit count and masks are cleared so that the
// FourCC alone names the format.
HeaderFields fourCCFields(const char *code)
{
    HeaderFields fields;
    fields.formatFlags = HasFourCC;
    fields.fourCC = QByteArray(code, 4);
    fields.bitCount = 0;
    fields.masks = {};
    return fields;
}

// The format number takes effect only through the FourCC "DX10", which makes ddsHeader() append
// the second header.
HeaderFields dxgiFields(quint32 format)
{
    HeaderFields fields = fourCCFields("DX10");
    fields.dxgiFormat = format;
    return fields;
}

// The bit count and masks are taken unchecked, which lets the refusal tests pass overlapping masks
// or odd bit counts. A mask of 0 means that the format lacks the channel.
HeaderFields maskFields(quint32 flags, quint32 bits, std::array<quint32, 4> masks)
{
    HeaderFields fields;
    fields.formatFlags = flags;
    fields.bitCount = bits;
    fields.masks = masks;
    return fields;
}

// Low byte first, as the file keeps it: 0x8040 becomes 40 80.
QByteArray little16(std::initializer_list<quint16> values)
{
    QByteArray bytes;
    for (quint16 value : values)
        bytes.append(char(value & 0xFF)).append(char(value >> 8));
    return bytes;
}

// Low byte first again: 0x80112233 becomes 33 22 11 80, so the channel in the lowest bits is the
// first in the file.
QByteArray little32(std::initializer_list<quint32> values)
{
    QByteArray bytes;
    for (quint32 value : values) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((value >> shift) & 0xFF));
    }
    return bytes;
}

// Takes the bits of each float unchanged, NaN included: 1.0 is 0x3F800000 and becomes 00 00 80 3F.
QByteArray floats(std::initializer_list<float> values)
{
    QByteArray bytes;
    for (float value : values)
        bytes += little32({std::bit_cast<quint32>(value)});
    return bytes;
}

// An empty problem means success. The header is filled in once it has been read, so it is there
// even where the pixels then fail; after a refused header it keeps its defaults and the image is
// null.
struct Decoded
{
    QImage image;
    QString problem;
    DdsHeader header;
};

// The file's subimage as the reader decodes it, or its problem.
Decoded decode(const QByteArray &file, const Subimage &subimage = {})
{
    // QBuffer works on the array it is pointed to and takes no const one, hence a copy, which is
    // declared first so that it outlives the buffer and the reader.
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    DdsReader reader(buffer);
    Decoded decoded;
    if (!reader.readHeader()) {
        decoded.problem = reader.problem();
        return decoded;
    }
    decoded.header = reader.header();
    if (!reader.read(subimage, &decoded.image))
        decoded.problem = reader.problem();
    return decoded;
}

// Lists the pixels row by row from the top, so pixel x, y has the index y × width + x. ARGB32 does
// not multiply colour by alpha, so an expected colour under an alpha of 0, such as (0, 0, 127, 0),
// can still be compared. Images without alpha come out with 255, which is what qRgb() gives the
// expected values.
QList<QRgb> pixelsOf(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QList<QRgb> pixels;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x)
            pixels.append(argb.pixel(x, y));
    }
    return pixels;
}

} // namespace

// The DDS reader: each format decoded to the pixels a reference decoder gives, the images of
// mip levels, cube maps, arrays and volumes found where the file keeps them, and headers that
// do not fit their data refused in words.
class tst_DdsReader final : public QObject
{
    Q_OBJECT

private slots:
    // QTest pairs a slot with its rows by name: the function ending in _data runs first, then the
    // test once for each row, so the two must be renamed together.
    void blockFormatsAsAReferenceDecodesThem_data();
    void blockFormatsAsAReferenceDecodesThem();
    void blocksWhereTheReferenceStrays();
    void uncompressedFormats_data();
    void uncompressedFormats();
    void subimagesWhereTheFileKeepsThem_data();
    void subimagesWhereTheFileKeepsThem();
    void headersThatDoNotFitAreRefused_data();
    void headersThatDoNotFitAreRefused();
};

void tst_DdsReader::blockFormatsAsAReferenceDecodesThem_data()
{
    // The name is the stem shared by the .dds file and its .png; the tolerance is the largest
    // difference accepted in one channel.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<QString>("format");

    // The files of tests/data/dds, random blocks, and Pillow's pixels of them beside them
    // (make_reference.py). BC1 to BC5 interpolate between endpoints, where decoders may round
    // differently by one step; BC7 is exact by its definition. BC6H is too, in half floats;
    // shown in 8 bits, Pillow truncates them and the tool rounds to the nearest, as Direct3D
    // turns floats into 8 bits.
    QTest::newRow("DXT1 (BC1)") << u"dxt1"_s << 1 << u"DXT1"_s;
    QTest::newRow("DXT3 (BC2)") << u"dxt3"_s << 1 << u"DXT3"_s;
    QTest::newRow("DXT5 (BC3)") << u"dxt5"_s << 1 << u"DXT5"_s;
    QTest::newRow("ATI1 (BC4)") << u"ati1"_s << 1 << u"ATI1"_s;
    QTest::newRow("ATI2 (BC5)") << u"ati2"_s << 1 << u"ATI2"_s;
    QTest::newRow("BC6H_UF16") << u"bc6h_uf16"_s << 1 << u"BC6H_UF16"_s;
    QTest::newRow("BC6H_SF16, the modes without transform") << u"bc6h_sf16"_s << 1 << u"BC6H_SF16"_s;
    QTest::newRow("BC7_UNORM, every mode and a reserved one") << u"bc7"_s << 0 << u"BC7_UNORM"_s;
    QTest::newRow("R8G8B8") << u"r8g8b8"_s << 0 << u"R8G8B8"_s;
    QTest::newRow("A8R8G8B8") << u"a8r8g8b8"_s << 0 << u"A8R8G8B8"_s;
    QTest::newRow("L8") << u"l8"_s << 0 << u"L8"_s;
}

// Goes through all pixels before it judges, so a failure tells how many differ, by how much and
// where the first one is, rather than stopping at that one.
void tst_DdsReader::blockFormatsAsAReferenceDecodesThem()
{
    QFETCH(QString, name);
    QFETCH(int, tolerance);
    QFETCH(QString, format);

    QFile file(QFINDTESTDATA(u"data/dds/%1.dds"_s.arg(name)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QImage reference(QFINDTESTDATA(u"data/dds/%1.png"_s.arg(name)));
    QVERIFY(!reference.isNull());
    const Decoded decoded = decode(file.readAll());
    QCOMPARE(decoded.problem, QString());
    QCOMPARE(decoded.header.format.name, format);
    // The loop below indexes both lists by the length of one, so the sizes have to agree first.
    QCOMPARE(decoded.image.size(), reference.size());
    const QList<QRgb> got = pixelsOf(decoded.image);
    const QList<QRgb> expected = pixelsOf(reference);
    int worst = 0;
    int differing = 0;
    qsizetype first = -1;
    for (qsizetype i = 0; i < got.size(); ++i) {
        const int difference = std::max({std::abs(qRed(got[i]) - qRed(expected[i])),
                                         std::abs(qGreen(got[i]) - qGreen(expected[i])),
                                         std::abs(qBlue(got[i]) - qBlue(expected[i])),
                                         std::abs(qAlpha(got[i]) - qAlpha(expected[i]))});
        // The worst difference also counts those within the tolerance; only larger ones make the
        // test fail.
        worst = std::max(worst, difference);
        if (difference > tolerance) {
            ++differing;
            if (first < 0)
                first = i;
        }
    }
    const int width = reference.width();
    // The block number counts 4 × 4 blocks row by row: in an image 16 wide, pixel 100 is at 4, 6,
    // so its block is 1 × 4 + 1 = 5. While nothing differs, first stays −1, and the two conditions
    // keep the message from indexing with it.
    QVERIFY2(differing == 0,
             qPrintable(u"%1 pixels differ by more than %2, by up to %3; the first at %4, %5 (block "
                        "%6): %7, not %8"_s.arg(differing)
                                .arg(tolerance)
                                .arg(worst)
                                .arg(first % width)
                                .arg(first / width)
                                .arg((first / width / 4) * (width / 4) + (first % width) / 4)
                                .arg(first < 0 ? 0u : got[first], 8, 16, QChar(u'0'))
                                .arg(first < 0 ? 0u : expected[first], 8, 16, QChar(u'0'))));
}

// Where Pillow's decoder strays from Direct3D's definition, by that definition.
void tst_DdsReader::blocksWhereTheReferenceStrays()
{
    // BC7's reserved mode, a first byte of 0: every channel 0.
    const quint8 reserved[16] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Sixteen pixels of four bytes. Alpha is expected to be 0 too, so the block is transparent and
    // not opaque black.
    quint8 rgba[64];
    decodeBc7Block(reserved, rgba);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(rgba), 64), QByteArray(64, '\0'));

    // BC6H_SF16, mode 00111: one subset of 11-bit endpoints, the second as differences of 9
    // bits. Red: −1 and +2, so 1; green: 1 and −1, so 0; blue: −1024 and +255, so −769, which
    // the sum's 11 bits give only when extended as signed. Pixel 1 has index 15 (the second
    // endpoint), every other index 0 (the first).
    const quint8 signedBlock[16] = {0xE7, 0xFF, 0x00, 0x00, 0x10, 0xF0, 0xBF, 0x7F,
                                    0xF1, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    // Sixteen pixels of red, green and blue, each the bits of a half float; the argument true asks
    // for the signed variant.
    quint16 rgb[48];
    decodeBc6hBlock(signedBlock, true, rgb);
    // Unquantized: −1 → −48, 1 → 48, −1024 → −32767, −769 → −24624; as half floats, × 31 / 32.
    const QList<quint16> first = {0x802E, 0x002E, 0xFBFF};
    // Half floats keep the sign in the top bit apart from the size, so the scaling works on the
    // size and drops the fraction: 48 × 31 / 32 = 46.5 gives 0x2E, and −48 gives 0x802E. For
    // −24624 the size is 23854, 0x5D2E, and with the sign 0xDD2E.
    const QList<quint16> second = {0x002E, 0x0000, 0xDD2E};
    for (int pixel = 0; pixel < 16; ++pixel) {
        const QList<quint16> got = {rgb[pixel * 3], rgb[pixel * 3 + 1], rgb[pixel * 3 + 2]};
        QCOMPARE(got, pixel == 1 ? second : first);
    }
}

void tst_DdsReader::uncompressedFormats_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QList<QRgb>>("pixels");  // of the image's 2 × 1 pixels

    // The fields come by value, so setting the size to 2 × 1 leaves the caller's fields as they
    // were. The pixel bytes have to make up exactly two pixels of the format.
    const auto row = [](const char *name, HeaderFields fields, const QByteArray &pixels,
                        const QString &format, QList<QRgb> expected) {
        fields.width = 2;
        fields.height = 1;
        QTest::newRow(name) << ddsHeader(fields) + pixels << format << expected;
    };
    // Channels of fewer than 8 bits are widened as v × 255 / (2^bits − 1), rounded.
    row("A8R8G8B8", maskFields(Rgb | AlphaPixels, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}),
        little32({0x80112233, 0xFF000000}), u"A8R8G8B8"_s, {qRgba(0x11, 0x22, 0x33, 0x80), qRgba(0, 0, 0, 255)});
    // The second pixel has 0x12 in the bits that no mask covers, and must still come out opaque.
    row("X8R8G8B8: the unused bits are no alpha", maskFields(Rgb, 32, {0xFF0000, 0xFF00, 0xFF, 0}),
        little32({0x00112233, 0x12445566}), u"X8R8G8B8"_s, {qRgb(0x11, 0x22, 0x33), qRgb(0x44, 0x55, 0x66)});
    row("A8B8G8R8", maskFields(Rgb | AlphaPixels, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}),
        little32({0x40332211, 0xFFFFFFFF}), u"A8B8G8R8"_s, {qRgba(0x11, 0x22, 0x33, 0x40), qRgba(255, 255, 255, 255)});
    row("R8G8B8", maskFields(Rgb, 24, {0xFF0000, 0xFF00, 0xFF, 0}), QByteArray("\x33\x22\x11\x66\x55\x44", 6),
        u"R8G8B8"_s, {qRgb(0x11, 0x22, 0x33), qRgb(0x44, 0x55, 0x66)});
    // The first pixel has red 31, green 1 and blue 1: 255, 255 / 63 = 4.05, so 4, and 255 / 31 =
    // 8.2, so 8.
    row("R5G6B5", maskFields(Rgb, 16, {0xF800, 0x7E0, 0x1F, 0}), little16({0xF800 | 0x20 | 0x1, 0x07E0}),
        u"R5G6B5"_s, {qRgb(255, 4, 8), qRgb(0, 255, 0)});
    row("A1R5G5B5", maskFields(Rgb | AlphaPixels, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}),
        little16({0x8000 | 0x7C00, 0x001F}), u"A1R5G5B5"_s, {qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 0)});
    // Green 16 of 31 is 131.6, so 132. The second pixel sets only the unused top bit and stays
    // black and opaque.
    row("X1R5G5B5", maskFields(Rgb, 16, {0x7C00, 0x3E0, 0x1F, 0}), little16({0x0010 << 5, 0x8000}),
        u"X1R5G5B5"_s, {qRgb(0, 132, 0), qRgb(0, 0, 0)});
    // Four bits widen by a factor of 17, which doubles the hex digit: 0x8F1E gives alpha 0x88, red
    // 0xFF, green 0x11 and blue 0xEE.
    row("A4R4G4B4", maskFields(Rgb | AlphaPixels, 16, {0xF00, 0xF0, 0xF, 0xF000}),
        little16({0x8F1E, 0xF000}), u"A4R4G4B4"_s, {qRgba(0xFF, 0x11, 0xEE, 0x88), qRgba(0, 0, 0, 255)});
    row("X4R4G4B4", maskFields(Rgb, 16, {0xF00, 0xF0, 0xF, 0}), little16({0xF123, 0x0FFF}),
        u"X4R4G4B4"_s, {qRgb(0x11, 0x22, 0x33), qRgb(255, 255, 255)});
    row("R3G3B2", maskFields(Rgb, 8, {0xE0, 0x1C, 0x3, 0}), QByteArray("\xE0\x1F", 2), u"R3G3B2"_s,
        {qRgb(255, 0, 0), qRgb(0, 255, 255)});
    // The low byte holds the colour and the high byte the alpha: 0x00E3 is full red and blue under
    // an alpha of 0, a colour that must survive.
    row("A8R3G3B2", maskFields(Rgb | AlphaPixels, 16, {0xE0, 0x1C, 0x3, 0xFF00}), little16({0x7F1C, 0x00E3}),
        u"A8R3G3B2"_s, {qRgba(0, 255, 0, 0x7F), qRgba(255, 0, 255, 0)});
    // Two bits of alpha give steps of 85, so 1 is 85 and 3 is 255. Blue 512 of 1023 is 127.6, so
    // 128.
    row("A2R10G10B10", maskFields(Rgb | AlphaPixels, 32, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}),
        little32({0x40000000 | (1023u << 20), 0xC0000000 | 512u}), u"A2R10G10B10"_s,
        {qRgba(255, 0, 0, 85), qRgba(0, 0, 128, 255)});
    row("A2B10G10R10", maskFields(Rgb | AlphaPixels, 32, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}),
        little32({0x80000000 | 1023u, 1023u << 10}), u"A2B10G10R10"_s,
        {qRgba(255, 0, 0, 170), qRgba(0, 255, 0, 0)});
    // Wider channels are narrowed by the same formula: 0x8000 × 255 / 65535 is just over 127.5, so
    // 128. The missing blue reads as 0, while the missing alpha reads as opaque.
    row("G16R16", maskFields(Rgb, 32, {0xFFFF, 0xFFFF0000, 0, 0}), little32({0xFFFF0000, 0x00008000}),
        u"G16R16"_s, {qRgb(0, 255, 0), qRgb(128, 0, 0)});
    row("L8", maskFields(Luminance, 8, {0xFF, 0, 0, 0}), QByteArray("\x10\xF0", 2), u"L8"_s,
        {qRgb(0x10, 0x10, 0x10), qRgb(0xF0, 0xF0, 0xF0)});
    row("A8L8", maskFields(Luminance | AlphaPixels, 16, {0xFF, 0, 0, 0xFF00}), little16({0x8040, 0xFF00}),
        u"A8L8"_s, {qRgba(0x40, 0x40, 0x40, 0x80), qRgba(0, 0, 0, 255)});
    // One byte holds both channels: 0x3C has alpha 3, widened to 0x33, and luminance 12, widened
    // to 0xCC in all three colours.
    row("A4L4", maskFields(Luminance | AlphaPixels, 8, {0xF, 0, 0, 0xF0}), QByteArray("\x3C\xF0", 2),
        u"A4L4"_s, {qRgba(0xCC, 0xCC, 0xCC, 0x33), qRgba(0, 0, 0, 255)});
    row("L16", maskFields(Luminance, 16, {0xFFFF, 0, 0, 0}), little16({0x8080, 0xFFFF}), u"L16"_s,
        {qRgb(128, 128, 128), qRgb(255, 255, 255)});
    // The length is given to QByteArray because the first byte is 0, which would otherwise end the
    // string at once.
    row("A8: black, as transparent as it says", maskFields(AlphaOnly, 8, {0, 0, 0, 0xFF}), QByteArray("\x00\xC0", 2),
        u"A8"_s, {qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0xC0)});

    // From here the four bytes of the FourCC are a little-endian number instead of letters: 0x24
    // is 36. Each row turns the fields into bytes at once, so changing d3d afterwards does not
    // touch the rows already added.
    HeaderFields d3d = fourCCFields("\x24\0\0\0");
    // Four words a pixel, red first and alpha last. 0x8080 is 128 × 257, so exactly 128, and
    // 0x7F7F is exactly 127.
    row("A16B16G16R16", d3d, little16({0xFFFF, 0x8080, 0, 0xFFFF, 0, 0, 0x7F7F, 0}), u"A16B16G16R16"_s,
        {qRgba(255, 128, 0, 255), qRgba(0, 0, 127, 0)});
    d3d.fourCC = QByteArray("\x71\0\0\0", 4);
    // Half floats: 1.0 0x3C00, 0.5 0x3800, 2.0 0x4000 (clamped), −1.0 0xBC00 (clamped).
    row("A16B16G16R16F, clamped to 0 to 1", d3d, little16({0x3C00, 0x3800, 0x4000, 0x3C00, 0xBC00, 0, 0x3800, 0x3800}),
        u"A16B16G16R16F"_s, {qRgba(255, 128, 255, 255), qRgba(0, 0, 128, 128)});
    d3d.fourCC = QByteArray("\x6F\0\0\0", 4);
    // A single channel is shown as grey, whereas two channels, in the next row, are shown as red
    // and green with blue 0. 0.5 × 255 = 127.5 rounds up to 128.
    row("R16F: grey", d3d, little16({0x3800, 0x3C00}), u"R16F"_s, {qRgb(128, 128, 128), qRgb(255, 255, 255)});
    d3d.fourCC = QByteArray("\x70\0\0\0", 4);
    row("G16R16F: red and green", d3d, little16({0x3C00, 0, 0, 0x3800}), u"G16R16F"_s,
        {qRgb(255, 0, 0), qRgb(0, 128, 0)});
    d3d.fourCC = QByteArray("\x72\0\0\0", 4);
    // 0.25 × 255 = 63.75 gives 64, and 7.0 is clamped to 1.
    row("R32F: grey", d3d, floats({0.25f, 7.0f}), u"R32F"_s, {qRgb(64, 64, 64), qRgb(255, 255, 255)});
    d3d.fourCC = QByteArray("\x73\0\0\0", 4);
    row("G32R32F", d3d, floats({1.0f, 0.5f, 0.0f, 1.0f}), u"G32R32F"_s, {qRgb(255, 128, 0), qRgb(0, 255, 0)});
    d3d.fourCC = QByteArray("\x74\0\0\0", 4);
    // The NaN is the red of the second pixel, whose other three channels are 1.
    row("A32B32G32R32F, NaN as 0", d3d,
        floats({1.0f, 0.0f, 0.5f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f, 1.0f}),
        u"A32B32G32R32F"_s, {qRgba(255, 0, 128, 128), qRgba(0, 255, 255, 255)});

    // The names of DXGI formats begin with the lowest bits: the word 0x80332211 is stored as 11 22
    // 33 80, red first.
    row("DX10 R8G8B8A8_UNORM", dxgiFields(28), little32({0x80332211, 0xFF000000}), u"R8G8B8A8_UNORM"_s,
        {qRgba(0x11, 0x22, 0x33, 0x80), qRgba(0, 0, 0, 255)});
    // The same format as in the row before, so only the alpha mode can turn the stored alphas 0x00
    // and 0x10 into 255.
    HeaderFields opaque = dxgiFields(28);
    opaque.alphaMode = 3;
    row("DX10 R8G8B8A8_UNORM, its alpha mode opaque", opaque, little32({0x00332211, 0x10000000}),
        u"R8G8B8A8_UNORM"_s, {qRgb(0x11, 0x22, 0x33), qRgb(0, 0, 0)});
    row("DX10 B8G8R8A8_UNORM", dxgiFields(87), little32({0x80112233, 0}), u"B8G8R8A8_UNORM"_s,
        {qRgba(0x11, 0x22, 0x33, 0x80), qRgba(0, 0, 0, 0)});
    // Blue comes first in the name and so has the lowest bits; 0xF800 is therefore full red.
    row("DX10 B5G6R5_UNORM", dxgiFields(85), little16({0xF800, 0x001F}), u"B5G6R5_UNORM"_s,
        {qRgb(255, 0, 0), qRgb(0, 0, 255)});
    row("DX10 R10G10B10A2_UNORM", dxgiFields(24), little32({1023u | 0xC0000000, 1023u << 20}),
        u"R10G10B10A2_UNORM"_s, {qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 0)});
    row("DX10 R16G16B16A16_FLOAT", dxgiFields(10), little16({0x3C00, 0, 0x3800, 0x3C00, 0, 0x3C00, 0, 0}),
        u"R16G16B16A16_FLOAT"_s, {qRgba(255, 0, 128, 255), qRgba(0, 255, 0, 0)});
    row("DX10 R32G32B32A32_FLOAT", dxgiFields(2), floats({0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.5f}),
        u"R32G32B32A32_FLOAT"_s, {qRgba(128, 255, 0, 255), qRgba(0, 0, 255, 128)});
    row("DX10 R32_FLOAT: grey", dxgiFields(41), floats({0.5f, 1.0f}), u"R32_FLOAT"_s,
        {qRgb(128, 128, 128), qRgb(255, 255, 255)});
    row("DX10 R8_UNORM: grey", dxgiFields(61), QByteArray("\x20\xFF", 2), u"R8_UNORM"_s,
        {qRgb(0x20, 0x20, 0x20), qRgb(255, 255, 255)});
    row("DX10 R8G8_UNORM", dxgiFields(49), little16({0x2010, 0xFF00}), u"R8G8_UNORM"_s,
        {qRgb(0x10, 0x20, 0), qRgb(0, 255, 0)});
    // R11G11B10: 1.0 is exponent 15, mantissa 0; 0.5 exponent 14.
    row("DX10 R11G11B10_FLOAT", dxgiFields(26), little32({(15u << 6) | (14u << 17) | (15u << 27), 0}),
        u"R11G11B10_FLOAT"_s, {qRgb(255, 128, 255), qRgb(0, 0, 0)});
    // RGB9E5: mantissas of 9 bits times 2^(e − 24): 256 × 2^−8 = 1.0, 128 × 2^−8 = 0.5.
    row("DX10 R9G9B9E5_SHAREDEXP", dxgiFields(67), little32({256u | (128u << 9) | (0u << 18) | (16u << 27), 0}),
        u"R9G9B9E5_SHAREDEXP"_s, {qRgb(255, 128, 0), qRgb(0, 0, 0)});
    // Blue is in the lowest four bits and alpha in the highest: 0xF123 has alpha 15, red 1, green
    // 2 and blue 3.
    row("DX10 B4G4R4A4_UNORM", dxgiFields(115), little16({0xF123, 0x0000}), u"B4G4R4A4_UNORM"_s,
        {qRgba(0x11, 0x22, 0x33, 0xFF), qRgba(0, 0, 0, 0)});
}

// Compares without any tolerance, so a change in rounding or clamping shows here. The size is
// checked before the pixels are indexed.
void tst_DdsReader::uncompressedFormats()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, format);
    QFETCH(QList<QRgb>, pixels);

    const Decoded decoded = decode(file);
    QCOMPARE(decoded.problem, QString());
    QCOMPARE(decoded.header.format.name, format);
    QCOMPARE(decoded.image.size(), QSize(2, 1));
    const QList<QRgb> got = pixelsOf(decoded.image);
    for (qsizetype i = 0; i < pixels.size(); ++i) {
        QVERIFY2(got[i] == pixels[i], qPrintable(u"pixel %1: %2, not %3"_s.arg(i)
                                                         .arg(got[i], 8, 16, QChar(u'0'))
                                                         .arg(pixels[i], 8, 16, QChar(u'0'))));
    }
}

void tst_DdsReader::subimagesWhereTheFileKeepsThem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TextureLayout>("layout");
    // The numbers of a Subimage are its level, its face and its layer or slice, in that order.
    QTest::addColumn<QList<Subimage>>("subimages");  // each filled with a grey of its number
    QTest::addColumn<QList<QSize>>("sizes");

    // Each image a grey of its number in the file's order, in L8.
    const auto file = [](HeaderFields fields, const QList<QSize> &order) {
        // L8 takes one byte a pixel, so an image's length in the file is its width times its
        // height.
        fields.formatFlags = Luminance;
        fields.bitCount = 8;
        fields.masks = {0xFF, 0, 0, 0};
        QByteArray bytes = ddsHeader(fields);
        for (qsizetype i = 0; i < order.size(); ++i)
            bytes.append(QByteArray(order[i].width() * order[i].height(), char(10 * (i + 1))));
        return bytes;
    };
    // Each side is halved down to no less than 1: the height reaches 1 at the third level and
    // stays there while the width goes from 2 to 1.
    HeaderFields mips;
    mips.width = 8;
    mips.height = 4;
    mips.mipMaps = 4;
    TextureLayout mipLayout;
    mipLayout.levels = 4;
    QTest::newRow("mip levels, the largest first, down to 1 × 1")
            << file(mips, {QSize(8, 4), QSize(4, 2), QSize(2, 1), QSize(1, 1)}) << mipLayout
            << QList<Subimage>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}
            << QList<QSize>{QSize(8, 4), QSize(4, 2), QSize(2, 1), QSize(1, 1)};

    HeaderFields cube;
    cube.width = cube.height = 2;
    cube.mipMaps = 2;
    cube.caps2 = CubeMap | AllFaces;
    TextureLayout cubeLayout;
    cubeLayout.levels = 2;
    // One bit for each of the six faces; the header has the same six bits ten places higher, as
    // 0xFC00.
    cubeLayout.faces = 0x3F;
    QList<QSize> cubeOrder;
    // The faces are the outer loop: both levels of one face come before the next face begins.
    for (int face = 0; face < 6; ++face)
        cubeOrder << QSize(2, 2) << QSize(1, 1);
    QTest::newRow("a cube map: each face with its levels in turn")
            << file(cube, cubeOrder) << cubeLayout
            << QList<Subimage>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0},
                               {0, 3, 0}, {1, 3, 0}, {0, 4, 0}, {1, 4, 0}, {0, 5, 0}, {1, 5, 0}}
            << cubeOrder;

    HeaderFields partial = cube;
    // Without a mip count the header also lacks the flag for it, and the expected layout keeps its
    // default number of levels.
    partial.mipMaps = 0;
    partial.caps2 = CubeMap | 0x400 | 0x4000;  // +X and +Z
    TextureLayout partialLayout;
    // Faces are numbered among those present: +Z is the second image stored, so it is face 1 here.
    partialLayout.faces = TextureLayout::PositiveX | TextureLayout::PositiveZ;
    QTest::newRow("a cube map of two faces")
            << file(partial, {QSize(2, 2), QSize(2, 2)}) << partialLayout
            << QList<Subimage>{{0, 0, 0}, {0, 1, 0}} << QList<QSize>{QSize(2, 2), QSize(2, 2)};

    // Depth is halved along with width and height: the 3 slices of level 0 become 1 at level 1, so
    // four images are stored in all.
    HeaderFields volume;
    volume.width = 4;
    volume.height = 2;
    volume.depth = 3;
    volume.mipMaps = 2;
    volume.caps2 = Volume;
    TextureLayout volumeLayout;
    volumeLayout.levels = 2;
    volumeLayout.depth = 3;
    QTest::newRow("a volume: each level with all its slices")
            << file(volume, {QSize(4, 2), QSize(4, 2), QSize(4, 2), QSize(2, 1)}) << volumeLayout
            << QList<Subimage>{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 0}}
            << QList<QSize>{QSize(4, 2), QSize(4, 2), QSize(4, 2), QSize(2, 1)};

    // An array of DX10, in R8_UNORM: layer by layer, each with its levels.
    HeaderFields array = dxgiFields(61);
    array.width = 2;
    array.height = 2;
    array.mipMaps = 2;
    array.arraySize = 3;
    TextureLayout arrayLayout;
    arrayLayout.levels = 2;
    arrayLayout.layers = 3;
    // Put together by hand, because the lambda above would replace the FourCC flag of the pixel
    // format with the one for luminance.
    QByteArray arrayFile = ddsHeader(array);
    QList<QSize> arrayOrder;
    for (int layer = 0; layer < 3; ++layer)
        arrayOrder << QSize(2, 2) << QSize(1, 1);
    for (qsizetype i = 0; i < arrayOrder.size(); ++i)
        arrayFile.append(QByteArray(arrayOrder[i].width() * arrayOrder[i].height(), char(10 * (i + 1))));
    QTest::newRow("an array of DX10: each layer with its levels")
            << arrayFile << arrayLayout
            << QList<Subimage>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 2}, {1, 0, 2}}
            << arrayOrder;

    HeaderFields cubes = dxgiFields(61);
    cubes.width = cubes.height = 1;
    cubes.miscFlag = 0x4;
    // Counts whole cubes and not faces: 2 cubes of 6 faces make the 12 images of the loop below.
    cubes.arraySize = 2;
    TextureLayout cubesLayout;
    cubesLayout.faces = 0x3F;
    cubesLayout.layers = 2;
    QByteArray cubesFile = ddsHeader(cubes);
    QList<Subimage> cubesOrder;
    for (int i = 0; i < 12; ++i) {
        cubesFile.append(char(10 * (i + 1)));
        // The faces of one cube lie together: image 7 is face 1 of the second cube, filled with
        // grey 80.
        cubesOrder.append({0, i % 6, i / 6});
    }
    QTest::newRow("an array of two cube maps of DX10")
            << cubesFile << cubesLayout << cubesOrder << QList<QSize>(12, QSize(1, 1));
}

// Decodes the file anew for each subimage. Neighbouring images differ by 10 in grey, so one
// fetched from the wrong place gives the wrong colour even where the sizes agree.
void tst_DdsReader::subimagesWhereTheFileKeepsThem()
{
    QFETCH(QByteArray, file);
    QFETCH(TextureLayout, layout);
    QFETCH(QList<Subimage>, subimages);
    QFETCH(QList<QSize>, sizes);

    for (qsizetype i = 0; i < subimages.size(); ++i) {
        const Decoded decoded = decode(file, subimages[i]);
        QCOMPARE(decoded.problem, QString());
        QCOMPARE(decoded.header.layout, layout);
        QVERIFY(layout.holds(subimages[i]));
        QCOMPARE(decoded.image.size(), sizes[i]);
        const int grey = 10 * int(i + 1);
        QCOMPARE(pixelsOf(decoded.image), QList<QRgb>(sizes[i].width() * sizes[i].height(), qRgb(grey, grey, grey)));
    }
}

// Each row makes one thing wrong in an otherwise usable header and gives the full text expected,
// so a change in the reader's wording has to be made here too.
void tst_DdsReader::headersThatDoNotFitAreRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");

    // The byte counts in the expected texts follow the default locale, so the digit grouping is
    // not tied to one language.
    const QLocale locale;
    HeaderFields fields;
    fields.width = 16;
    fields.height = 16;
    fields.mipMaps = 5;
    // This header is sound by itself, so only the bytes after it decide: 128 + 1000 = 1128 are
    // present where 128 + 1364 are needed.
    const QByteArray header = ddsHeader(fields);
    // 16 × 16, 8 × 8, 4 × 4, 2 × 2, 1 × 1 at 4 bytes a pixel: 1364 bytes.
    QTest::newRow("cut short in its pixels")
            << header + QByteArray(1000, '\0')
            << u"The DDS file is cut short: its header tells of 5 mip levels of 16 × 16 pixels in "
               "A8R8G8B8, which take %1 bytes after its 128 bytes of headers, but the entry holds %2 "
               "bytes in all."_s.arg(locale.toString(1364), locale.toString(1128));
    QTest::newRow("cut short in its header")
            << header.left(100)
            << u"The DDS file is cut short: its headers take 128 bytes, but the entry holds 100."_s;
    // 140 bytes hold the whole first header but only 12 of the 20 bytes of the second, so the
    // length asked for must be 148.
    QTest::newRow("cut short in its DX10 header")
            << ddsHeader(dxgiFields(98)).left(140)
            << u"The DDS file is cut short: its headers take 148 bytes, but the entry holds 140."_s;
    // 16, 8, 4, 2, 1 are five sizes. The 2000 bytes are more than six levels would take, so the
    // file cannot be called cut short instead.
    HeaderFields tooManyLevels = fields;
    tooManyLevels.mipMaps = 6;
    QTest::newRow("more mip levels than halvings")
            << ddsHeader(tooManyLevels) + QByteArray(2000, '\0')
            << u"The DDS file cannot be shown: its header tells of 6 mip levels, but 16 × 16 pixels have "
               "at most 5."_s;
    // No pixels follow the header in this row or the ones below, so a fault in the header has to
    // be reported ahead of the missing data.
    HeaderFields empty = fields;
    empty.width = 0;
    QTest::newRow("no width") << ddsHeader(empty)
                              << u"The DDS file cannot be shown: its header gives it a size of 0 × 16 pixels."_s;
    HeaderFields size = fields;
    QByteArray badSize = ddsHeader(size);
    // Byte 4 is the low byte of the header length, right after the magic. ddsHeader() writes 124
    // there without fail, so the other value has to be patched in.
    badSize[4] = 100;
    QTest::newRow("a header of another size")
            << badSize << u"The DDS file cannot be shown: its header says it is 100 bytes long, not 124."_s;
    // 0xFF00 and 0x0FF0 share the bits 0x0F00.
    QTest::newRow("overlapping masks")
            << ddsHeader(maskFields(Rgb, 16, {0xFF00, 0x0FF0, 0xF, 0}))
            << u"The DDS file cannot be shown: the masks of its pixel format (0xff00, 0xff0, 0xf, 0x0) "
               "overlap, run past its 16 bits a pixel or are not one run of bits each."_s;
    // The three masks fit into 12 bits and do not overlap, which leaves the bit count as the only
    // fault.
    QTest::newRow("a bit count of no format")
            << ddsHeader(maskFields(Rgb, 12, {0xF00, 0xF0, 0xF, 0}))
            << u"The DDS file cannot be shown: its pixels are said to take 12 bits each, which no DDS "
               "pixel format of masks does."_s;
    QTest::newRow("a signed format")
            << ddsHeader(maskFields(BumpDuDv, 16, {0xFF, 0xFF00, 0, 0}))
            << u"The DDS file cannot be shown: its pixels are signed (a bump map), which the preview "
               "does not decode."_s;
    QTest::newRow("an unknown FourCC")
            << ddsHeader(fourCCFields("ABCD"))
            << u"The DDS file cannot be shown: its pixel format is \u201CABCD\u201D, which the preview "
               "does not decode."_s;
    QTest::newRow("an unknown DXGI format")
            << ddsHeader(dxgiFields(45))
            << u"The DDS file cannot be shown: its pixel format is the DXGI format 45, which the "
               "preview does not decode."_s;
    HeaderFields noFaces = fields;
    noFaces.mipMaps = 0;
    // The cube bit is set without any of the six face bits.
    noFaces.caps2 = CubeMap;
    QTest::newRow("a cube map without faces")
            << ddsHeader(noFaces) << u"The DDS file cannot be shown: its header makes it a cube map without faces."_s;
    HeaderFields noLayers = dxgiFields(98);
    noLayers.arraySize = 0;
    QTest::newRow("an array of no layers")
            << ddsHeader(noLayers) << u"The DDS file cannot be shown: its DX10 header tells of no array layers."_s;
    // BC7 takes 16 bytes for 16 pixels, so this asks for 2^14 × 2^14 × 2^11 = 2^39 bytes. The sum
    // needs 64 bits, and the refusal has to come from comparing lengths, before memory for such an
    // image is sought.
    HeaderFields huge = dxgiFields(98);
    huge.width = 16384;
    huge.height = 16384;
    huge.arraySize = 2048;
    QTest::newRow("an array of 2048 BC7 layers of 16384 × 16384 pixels in 148 bytes")
            << ddsHeader(huge)
            << u"The DDS file is cut short: its header tells of one image of 16384 × 16384 pixels, "
               "2048 layers in BC7_UNORM, which take %1 bytes after its 148 bytes of headers, but the "
               "entry holds 148 bytes in all."_s.arg(locale.toString(qint64(16384) * 16384 * 2048));
}

// A refusal must leave no image behind, and its text must match to the letter.
void tst_DdsReader::headersThatDoNotFitAreRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);

    const Decoded decoded = decode(file);
    QVERIFY(decoded.image.isNull());
    QCOMPARE(decoded.problem, problem);
}

// QImage needs no GUI application, so the tests run without a display. The .moc include after this
// line is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_DdsReader)
#include "tst_ddsreader.moc"
