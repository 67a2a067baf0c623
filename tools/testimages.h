#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <vector>

// Images for the tests and benchmarks of the image preview.

// The starts of images whose readers, given an entry that goes on with zeros, read on to its end:
// the worst inputs of the image preview. Each is a header alone, as an image reader recognises it.
struct ImageHeader
{
    QString name;
    QByteArray format;  // as QImageReader names it
    QByteArray bytes;
    // The reader keeps what it reads in memory: the decoder helper meets its memory limit
    // before the read limit.
    bool keepsWhatItReads = false;
};

inline std::vector<ImageHeader> worstImageHeaders()
{
    using namespace Qt::StringLiterals;
    return {
            // The reader looks for the first "0x" line by line, to the end.
            {u"XBM"_s, "xbm", "#define worst_width 8\n#define worst_height 8\n"},
            // The reader takes everything after a riff header into memory.
            {u"WebP"_s, "webp",
             QByteArray("RIFF\xF0\xFF\xFF\x7F" "WEBPVP8L\xE4\xFF\xFF\x7F\x2F\x07\xC0\x01\x10", 25),
             true},
            // The first string never closes; the reader collects it.
            {u"XPM"_s, "xpm", "/* XPM */\nstatic const char *worst[] = {\n\"", true},
            // Zeros after the screen descriptor are empty blocks, skipped one by one.
            {u"GIF"_s, "gif", QByteArray("GIF89a\x08\x00\x08\x00\x00\x00\x00", 13)},
    };
}

// Whether a reader of format is here: on Windows only some of Qt's plugins are shipped.
inline bool readerIsHere(const QByteArray &format)
{
    return QImageReader::supportedImageFormats().contains(format);
}

// image in format, as a file of it holds it.
inline QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The kinds of image a TGA file holds.
enum class TgaKind { TrueColour, Greyscale, ColourMapped };

// image as a TGA file of kind, its rows bottom up as TGA files mostly store them: RLE-compressed
// or not; a TGA 1.0, or a 2.0 with its footer. True colour takes 32 bits a pixel where the
// image has an alpha channel, else 24; greyscale takes each pixel's red; colour-mapped takes a
// map of 24-bit colours, one entry for each colour of an image of at most 256.
inline QByteArray tgaFile(const QImage &image, TgaKind kind, bool rle, bool version2)
{
    const bool alpha = kind == TgaKind::TrueColour && image.hasAlphaChannel();
    std::vector<QRgb> map;
    if (kind == TgaKind::ColourMapped) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (std::find(map.begin(), map.end(), image.pixel(x, y)) == map.end())
                    map.push_back(image.pixel(x, y));
            }
        }
    }
    const auto little16 = [](QByteArray &bytes, int value) {
        bytes.append(char(value & 0xFF)).append(char(value >> 8));
    };
    const auto bgr = [](QByteArray &bytes, QRgb pixel) {
        bytes.append(char(qBlue(pixel))).append(char(qGreen(pixel))).append(char(qRed(pixel)));
    };
    const int type = (kind == TgaKind::TrueColour ? 2 : kind == TgaKind::Greyscale ? 3 : 1)
            + (rle ? 8 : 0);
    QByteArray bytes;
    bytes.append('\0').append(char(map.empty() ? 0 : 1)).append(char(type));
    little16(bytes, 0);
    little16(bytes, int(map.size()));
    bytes.append(char(map.empty() ? 0 : 24));
    little16(bytes, 0);
    little16(bytes, 0);
    little16(bytes, image.width());
    little16(bytes, image.height());
    bytes.append(char(kind == TgaKind::TrueColour ? (alpha ? 32 : 24) : 8)).append(char(alpha ? 8 : 0));
    for (QRgb colour : map)
        bgr(bytes, colour);

    const auto pixelBytes = [&](QRgb pixel) {
        QByteArray one;
        if (kind == TgaKind::ColourMapped)
            one.append(char(std::find(map.begin(), map.end(), pixel) - map.begin()));
        else if (kind == TgaKind::Greyscale)
            one.append(char(qRed(pixel)));
        else
            bgr(one, pixel);
        if (alpha)
            one.append(char(qAlpha(pixel)));
        return one;
    };
    for (int y = image.height() - 1; y >= 0; --y) {
        // A row in packets: a run of one pixel repeated, or up to 128 pixels as they are.
        for (int x = 0; x < image.width();) {
            int run = 1;
            while (rle && x + run < image.width() && run < 128
                   && image.pixel(x + run, y) == image.pixel(x, y))
                ++run;
            if (rle && run > 1) {
                bytes.append(char(0x80 | (run - 1))).append(pixelBytes(image.pixel(x, y)));
                x += run;
                continue;
            }
            int raw = 1;
            while (rle && x + raw < image.width() && raw < 128
                   && !(x + raw + 1 < image.width()
                        && image.pixel(x + raw, y) == image.pixel(x + raw + 1, y)))
                ++raw;
            if (rle)
                bytes.append(char(raw - 1));
            for (int i = 0; i < (rle ? raw : image.width()); ++i)
                bytes.append(pixelBytes(image.pixel(x + i, y)));
            x += rle ? raw : image.width();
        }
    }
    if (version2)
        bytes.append(QByteArray(8, '\0')).append("TRUEVISION-XFILE.").append('\0');
    return bytes;
}

// image as an uncompressed Photoshop file of 8-bit channels: red, green, blue, and alpha where
// the image has it.
inline QByteArray psdFile(const QImage &image)
{
    QByteArray bytes("8BPS");
    const auto big = [&bytes](auto value) {
        char data[sizeof value];
        qToBigEndian(value, data);
        bytes.append(data, sizeof value);
    };
    big(quint16(1));
    bytes.append(QByteArray(6, '\0'));
    const bool alpha = image.hasAlphaChannel();
    big(quint16(alpha ? 4 : 3));
    big(quint32(image.height()));
    big(quint32(image.width()));
    big(quint16(8));
    big(quint16(3));  // RGB
    big(quint32(0));  // no colour mode data,
    big(quint32(0));  // image resources,
    big(quint32(0));  // layers or masks
    big(quint16(0));  // uncompressed
    // Each channel apart, red first.
    for (int shift : {16, 8, 0, 24}) {
        if (shift == 24 && !alpha)
            break;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                bytes.append(char(image.pixel(x, y) >> shift));
        }
    }
    return bytes;
}

// image as a Radiance HDR file, uncompressed, each channel 1.0 where the image has 128 or more
// and 0 below: what a reader shows as 255 and 0.
inline QByteArray hdrFile(const QImage &image)
{
    QByteArray bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n");
    bytes.append(QByteArray::number(image.height()).prepend("-Y ").append(" +X "));
    bytes.append(QByteArray::number(image.width())).append('\n');
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // 1.0 is a mantissa of 128 with the exponent 129.
            for (int value : {qRed(pixel), qGreen(pixel), qBlue(pixel)})
                bytes.append(char(value >= 128 ? 128 : 0));
            bytes.append(char(pixel & 0xFFFFFF ? 129 : 0));
        }
    }
    return bytes;
}

// A progressive JPEG of width × height pixels, of one component (grey) or three (colour), that
// takes long to decode: its first scan gives every block its DC coefficient, then acScans scans
// of the AC coefficients, each of one component in turn, skip all its blocks in runs of 16384,
// which the decoder still goes through one by one for each scan. A few thousand scans of a few
// bytes each take seconds; the decoder holds all coefficients of all components meanwhile, 128
// bytes a block. width × height is a multiple of 1024 × 1024 pixels: the blocks come in whole
// runs.
inline QByteArray progressiveJpegBomb(int width, int height, int components, int acScans)
{
    QByteArray bytes("\xFF\xD8", 2);
    const auto segment = [&bytes](char marker, const QByteArray &body) {
        const int length = int(body.size()) + 2;
        bytes.append('\xFF').append(marker).append(char(length >> 8)).append(char(length & 0xFF));
        bytes.append(body);
    };
    // One quantisation table of ones.
    segment('\xDB', QByteArray(1, '\0') + QByteArray(64, '\1'));
    QByteArray frame;
    frame.append('\x08').append(char(height >> 8)).append(char(height & 0xFF));
    frame.append(char(width >> 8)).append(char(width & 0xFF)).append(char(components));
    for (int id = 1; id <= components; ++id)
        frame.append(char(id)).append('\x11').append('\0');
    segment('\xC2', frame);
    // Huffman tables of one code each, the bit 0: for the DC coefficient, no difference; for
    // the AC ones, a run of blocks without any (EOB14, 14 bits of its length after it).
    QByteArray oneCode(16, '\0');
    oneCode[0] = 1;
    segment('\xC4', QByteArray(1, '\x00') + oneCode + QByteArray(1, '\x00'));
    segment('\xC4', QByteArray(1, '\x10') + oneCode + QByteArray(1, '\xE0'));
    // bits zero bits, and the last byte filled up with ones.
    const auto zeroBits = [](qint64 bits) {
        QByteArray data(qsizetype((bits + 7) / 8), '\0');
        if (bits % 8)
            data.back() = char(0xFF >> (bits % 8));
        return data;
    };
    const auto scan = [&](const QByteArray &ids, char first, char last, const QByteArray &data) {
        QByteArray header(1, char(ids.size()));
        for (char id : ids)
            header.append(id).append('\0');
        header.append(first).append(last).append('\0');
        segment('\xDA', header);
        bytes.append(data);
    };
    const qint64 blocks = qint64(width / 8) * (height / 8);
    QByteArray all;
    for (int id = 1; id <= components; ++id)
        all.append(char(id));
    scan(all, 0, 0, zeroBits(blocks * components));
    // Each run: its code, then 14 zero bits for 16384 blocks.
    const QByteArray runs = zeroBits(blocks / 16384 * 15);
    for (int i = 0; i < acScans; ++i)
        scan(QByteArray(1, char(1 + i % components)), 1, 63, runs);
    bytes.append("\xFF\xD9", 2);
    return bytes;
}

// A TIFF of width × height pixels of 8-bit red, green, blue and alpha, all zero, stored as one
// strip compressed by Deflate: a few hundred KiB that decode to 4 bytes a pixel.
inline QByteArray deflateTiffBomb(int width, int height)
{
    QByteArray strip = qCompress(QByteArray(qsizetype(width) * height * 4, '\0'), 9);
    // qCompress puts the length in front of the zlib stream.
    strip.remove(0, 4);
    QByteArray bytes("II*\0", 4);
    const auto little = [&bytes](auto value) {
        char data[sizeof value];
        qToLittleEndian(value, data);
        bytes.append(data, sizeof value);
    };
    struct Field
    {
        quint16 tag;
        quint16 type;  // 3 SHORT, 4 LONG
        quint32 count;
        quint32 value;  // or where the values are
    };
    const quint32 directory = 8;
    const quint16 fieldCount = 11;
    const quint32 bitsAt = directory + 2 + fieldCount * 12 + 4;
    const quint32 stripAt = bitsAt + 8;
    const Field fields[fieldCount] = {
            {256, 4, 1, quint32(width)},        // ImageWidth
            {257, 4, 1, quint32(height)},       // ImageLength
            {258, 3, 4, bitsAt},                // BitsPerSample: 8, 8, 8, 8
            {259, 3, 1, 8},                     // Compression: Deflate
            {262, 3, 1, 2},                     // PhotometricInterpretation: RGB
            {273, 4, 1, stripAt},               // StripOffsets
            {277, 3, 1, 4},                     // SamplesPerPixel
            {278, 4, 1, quint32(height)},       // RowsPerStrip
            {279, 4, 1, quint32(strip.size())}, // StripByteCounts
            {284, 3, 1, 1},                     // PlanarConfiguration: chunky
            {338, 3, 1, 2},                     // ExtraSamples: unassociated alpha
    };
    little(directory);
    little(fieldCount);
    for (const Field &field : fields) {
        little(field.tag);
        little(field.type);
        little(field.count);
        little(field.value);
    }
    little(quint32(0));
    for (int i = 0; i < 4; ++i)
        little(quint16(8));
    bytes.append(strip);
    return bytes;
}

// The headers of a DDS file with a DX10 header: levels mip levels of width × height pixels in
// the DXGI format dxgiFormat, a cube map where cube is set, arraySize layers (cube maps for a
// cube). The pixels are for the caller to add.
inline QByteArray ddsHeader(int width, int height, int levels, quint32 dxgiFormat, bool cube = false,
                            int arraySize = 1)
{
    QByteArray bytes("DDS ");
    const auto add = [&bytes](quint32 value) {
        char data[4];
        qToLittleEndian(value, data);
        bytes.append(data, 4);
    };
    add(124);
    add(0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
    add(quint32(height));
    add(quint32(width));
    add(0);
    add(0);
    add(quint32(levels));
    bytes.append(44, '\0');
    add(32);
    add(0x4);
    bytes.append("DX10");
    bytes.append(20, '\0');
    add(0x1000);
    add(cube ? 0xFE00 : 0);
    bytes.append(12, '\0');
    add(dxgiFormat);
    add(3);
    add(cube ? 0x4 : 0);
    add(quint32(arraySize));
    add(0);
    return bytes;
}
