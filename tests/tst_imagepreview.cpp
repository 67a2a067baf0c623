/*
 * Checks how the image preview turns an archive entry into a picture, a format, a size or a
 * problem. Each test puts an entry in an archive of its own, opens it through a device bounded by
 * ImageReadLimit and hands that to readImagePreview. Three outcomes are told apart: no value when
 * nothing is recognised or the decode is stopped, a null image with a problem when the image
 * cannot be shown, and pixels without a problem. The callback shows what was known before the
 * pixels, the device's byte count how far the decoder went.
 */
#include "boundedentry.h"
#include "testimagerows.h"
#include "decode/imagepreview.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {

// 9 × 5 pixels of pure colours, each channel 0 or 255, so that every format holds them as they
// are; half transparent in the bottom row where alpha is asked for.
QImage pureColours(bool alpha = false)
{
    QImage image(9, 5, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The three bits are red, green and blue: x = 3, y = 1 gives 5, red and blue. Nine
            // columns run through all eight colours, and neighbours along a row always differ, so
            // there is no run for RLE to shorten.
            const int colour = (x + 2 * y) % 8;
            image.setPixel(x, y, qRgba(colour & 1 ? 255 : 0, colour & 2 ? 255 : 0,
                                       colour & 4 ? 255 : 0, alpha && y == 4 ? 128 : 255));
        }
    }
    return image;
}

// 9 × 5 pixels of greys, no two alike but in runs of three along each row.
QImage greys()
{
    QImage image(9, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // The largest value is 4 * 50 + 8 / 3 = 202, within a channel's 255, and as x / 3 adds at
        // most 2, the steps of 50 keep the rows apart. The runs give RLE something to pack, which
        // pureColours does not.
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(y * 50 + x / 3, y * 50 + x / 3, y * 50 + x / 3));
    }
    return image;
}

// Brings both sides of a comparison to one format: QImage's == is false for images of different
// formats, even when they show the same colours.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The image decode as the preview runs it, on the device its thread reads: what it tells and
// when, and where it stops.
class tst_ImagePreview final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recognisedBeforeItIsRead();
    void tgaOfEveryKind_data();
    void tgaOfEveryKind();
    void formatByTheNameThenByTheBytes_data();
    void formatByTheNameThenByTheBytes();
    void readersDecodeNoMoreThanIsThere_data();
    void readersDecodeNoMoreThanIsThere();
    void worstHeadersStopAtTheReadLimit_data();
    void worstHeadersStopAtTheReadLimit();
    void stopEndsTheDecode_data();
    void stopEndsTheDecode();

private:
    // The entry, all of entry, or size bytes of zeros after it, in an archive of its own.
    std::unique_ptr<BoundedEntryDevice> device(const QByteArray &entry, qint32 size = 0,
                                               std::stop_token stop = {});

    // Replaced by init before each test and each data row, which deletes the folder before it with
    // the archive inside.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ImagePreview::initTestCase()
{
    prepareImageReaders();
}

void tst_ImagePreview::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

std::unique_ptr<BoundedEntryDevice> tst_ImagePreview::device(const QByteArray &entry, qint32 size,
                                                             std::stop_token stop)
{
    // The archive's name is the same each time, so a test opens one device only: a second call
    // before the next init would be given the path that the first still reads.
    return boundedEntry(m_dir->filePath(u"game.arc"_s), entry, size, ImageReadLimit, std::move(stop));
}

void tst_ImagePreview::recognisedBeforeItIsRead()
{
    QImage image(37, 23, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const auto entry = device(encodedImage(image, "PNG"));
    QVERIFY(entry);
    std::vector<ImagePreview> told;
    const std::optional<ImagePreview> read =
            readImagePreview(*entry, u"logo.png"_s, {},
                             [&told](const ImagePreview &preview) { told.push_back(preview); });
    QVERIFY(read);
    QCOMPARE(read->image.convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(read->problem, QString());
    // Exactly one call, with format and size but no pixels. QCOMPARE leaves the function when it
    // fails, so told[0] is not reached on an empty vector.
    QCOMPARE(told.size(), 1u);
    QVERIFY(told[0].image.isNull());
    QCOMPARE(told[0].format, "png");
    QCOMPARE(told[0].size, QSize(37, 23));
}

void tst_ImagePreview::tgaOfEveryKind_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QImage>("image");
    const std::pair<TgaKind, QString> kinds[] = {{TgaKind::TrueColour, u"true colour"_s},
                                                 {TgaKind::Greyscale, u"greyscale"_s},
                                                 {TgaKind::ColourMapped, u"colour-mapped"_s}};
    for (bool version2 : {false, true}) {
        for (bool rle : {false, true}) {
            for (const auto &[kind, kindName] : kinds) {
                // A greyscale file cannot hold the colours of pureColours; a colour map can, as
                // there are only eight.
                const QImage image = kind == TgaKind::Greyscale ? greys() : pureColours();
                QTest::addRow("TGA %s, %s, %s", version2 ? "2.0" : "1.0",
                              rle ? "RLE" : "uncompressed", qPrintable(kindName))
                        << tgaFile(image, kind, rle, version2) << image;
            }
        }
    }
    QTest::newRow("TGA 1.0, RLE, true colour with alpha")
            << tgaFile(pureColours(true), TgaKind::TrueColour, true, false) << pureColours(true);
    QTest::newRow("TGA 2.0, uncompressed, true colour with alpha (Qt's reader)")
            << tgaFile(pureColours(true), TgaKind::TrueColour, false, true) << pureColours(true);
}

void tst_ImagePreview::tgaOfEveryKind()
{
    QFETCH(QByteArray, file);
    QFETCH(QImage, image);

    const auto entry = device(file);
    QVERIFY(entry);
    // A TGA 1.0 file has no signature, so the extension has to tell the format, here behind
    // folders with backslashes.
    const std::optional<ImagePreview> read = readImagePreview(*entry, u"\\textures\\wall.tga"_s);
    QVERIFY(read);
    QCOMPARE(read->problem, QString());
    QCOMPARE(read->format, "tga");
    QCOMPARE(read->size, image.size());
    QCOMPARE(argb(read->image), argb(image));
}

void tst_ImagePreview::formatByTheNameThenByTheBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");  // empty: no image

    const QImage image = pureColours();
    const QByteArray tga1 = tgaFile(image, TgaKind::TrueColour, false, false);
    // Serves the rows that expect no image. The uncompressed file would not do there, as Qt's ICO
    // reader takes its bytes.
    const QByteArray rleTga1 = tgaFile(image, TgaKind::TrueColour, true, false);
    QTest::newRow("TGA 1.0 named .tga: a TGA, though Qt's ICO reader takes its bytes")
            << tga1 << u"\\wall.tga"_s << QByteArray("tga");
    QTest::newRow("the extension in capitals") << tga1 << u"WALL.TGA"_s << QByteArray("tga");
    QTest::newRow("RLE TGA 1.0 named .dat: no signature, no image")
            << rleTga1 << u"wall.dat"_s << QByteArray();
    // The last dot stands before a backslash, so what follows it, tga\wall, is part of the path
    // and the file goes unrecognised as in the row before.
    QTest::newRow("a dot in a folder's name is no extension")
            << rleTga1 << u"art.tga\\wall"_s << QByteArray();
    QTest::newRow("RLE TGA 2.0 named .dat: its footer")
            << tgaFile(image, TgaKind::TrueColour, true, true) << u"wall.dat"_s << QByteArray("tga");
    QTest::newRow("PSD named .bin: its signature") << psdFile(image) << u"art.bin"_s << QByteArray("psd");
    // The .tga name does not settle it: the signatures of PSD here and of PNG below win over it.
    QTest::newRow("PSD named .tga: its signature names it") << psdFile(image) << u"art.tga"_s << QByteArray("psd");
    QTest::newRow("HDR without extension") << hdrFile(image) << u"sky"_s << QByteArray("hdr");
    QTest::newRow("PNG named .tga: the bytes decide")
            << encodedImage(image, "PNG") << u"logo.tga"_s << QByteArray("png");
    QTest::newRow("BMP named .png: the bytes decide")
            << encodedImage(image, "BMP") << u"logo.png"_s << QByteArray("bmp");
}

void tst_ImagePreview::formatByTheNameThenByTheBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QByteArray, format);

    const auto entry = device(file);
    QVERIFY(entry);
    const std::optional<ImagePreview> read = readImagePreview(*entry, name);
    // Here no value at all may come back, not even one with a problem; the return keeps read from
    // being dereferenced below.
    if (format.isEmpty()) {
        QVERIFY(!read);
        return;
    }
    QVERIFY(read);
    QCOMPARE(read->format, format);
    QCOMPARE(read->problem, QString());
    QCOMPARE(argb(read->image), argb(pureColours()));
}

void tst_ImagePreview::readersDecodeNoMoreThanIsThere_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<QString>("problem");

    // Headers alone: the decoders would read zeros for the pixels.
    QByteArray tga = tgaFile(QImage(1, 1, QImage::Format_RGB32), TgaKind::TrueColour, false, false);
    tga.truncate(18);
    // Width and height are 16-bit little-endian numbers at bytes 12 and 14. The header is taken by
    // value, so tga stays unchanged for the next rows.
    const auto widthAndHeight = [](QByteArray header, int width, int height) {
        qToLittleEndian(quint16(width), header.data() + 12);
        qToLittleEndian(quint16(height), header.data() + 14);
        return header;
    };
    const QString tooLarge = u"The image is too large to show: its pixels would take more than 256 MiB."_s;
    // 8192 * 8193 * 4 is 268468224 bytes, one row of 32768 over the 268435456 of 256 MiB; at the
    // file's own 3 bytes a pixel it would stay below. The HDR after it comes to 4096 * 4096 * 20
    // bytes, 320 MiB, where 4 bytes a pixel would make 64 MiB.
    QTest::newRow("TGA of 8192 × 8193: 4 bytes a pixel, a little over 256 MiB")
            << widthAndHeight(tga, 8192, 8193) << u"big.tga"_s << QSize(8192, 8193) << false
            << tooLarge;
    // At the 4 bytes a pixel of the image it would take 128 MiB or less.
    QTest::newRow("HDR of 4096 × 4096: 20 bytes a pixel, as floating point first")
            << QByteArray("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 4096 +X 4096\n") << u"sky.hdr"_s
            << QSize(4096, 4096) << false << tooLarge;
    // 1000 * 1000 pixels of 3 bytes and the header's 18 make 3000018. The expected text is built
    // with QLocale because the number is written in the user's locale.
    QTest::newRow("TGA of 1000 × 1000 in 18 bytes")
            << widthAndHeight(tga, 1000, 1000) << u"short.tga"_s << QSize(1000, 1000) << false
            << u"The TGA file is cut short: its header tells of 1000 × 1000 pixels of 24 bits, "
               "which with its headers take %1 bytes, but the entry holds 18."_s.arg(
                       QLocale().toString(3000018));
    // A DX10 header of a format that decodes to nothing: once taken for 0 bytes a pixel, a
    // division by zero.
    const QByteArray dds = QByteArray::fromHex(
            "444453207c00000007100200080000000800000000000000000000000400000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000000000000000002000000004000000"
            "44583130000000000000000000000000000000000000000000000000001000000000fe0000000000000000"
            "000000000000001c00000003000000040000000100000000000000000000000305070106" "0a0e02");
    // Refused without a size: QSize() is the invalid -1 × -1, where the other rows have the size
    // from the header.
    QTest::newRow("DDS whose DX10 header names no format it decodes")
            << dds << u"a.dds"_s << QSize() << false
            << u"The DDS file cannot be shown: its pixel format is the DXGI format 0, which the "
               u"preview does not decode."_s;
    // 18 bytes of header, 8 zeros and 18 of signature, dot and closing zero make 44. That zero is
    // added apart, since appending a C string stops before its terminator. The footer's 26 bytes
    // are not part of the 3000018.
    QTest::newRow("TGA 2.0 of 1000 × 1000 in 44 bytes, unnamed")
            << widthAndHeight(tga, 1000, 1000) + QByteArray(8, '\0') + "TRUEVISION-XFILE." + '\0'
            << u"short"_s << QSize(1000, 1000) << false
            << u"The TGA file is cut short: its header tells of 1000 × 1000 pixels of 24 bits, "
               "which with its headers take %1 bytes, but the entry holds 44."_s.arg(
                       QLocale().toString(3000018));
}

void tst_ImagePreview::readersDecodeNoMoreThanIsThere()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, recognised);
    QFETCH(QString, problem);

    const auto entry = device(file);
    QVERIFY(entry);
    bool told = false;
    const std::optional<ImagePreview> read =
            readImagePreview(*entry, name, {}, [&told](const ImagePreview &) { told = true; });
    QVERIFY(read);
    QCOMPARE(read->size, size);
    QVERIFY(read->image.isNull());
    QCOMPARE(read->problem, problem);
    // False in every row: these files are refused before the callback hears of them, though the
    // result still carries a problem.
    QCOMPARE(told, recognised);
}

void tst_ImagePreview::worstHeadersStopAtTheReadLimit_data()
{
    addWorstImageHeaderRows();
}

void tst_ImagePreview::worstHeadersStopAtTheReadLimit()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, format);
    if (!readerIsHere(format))
        QSKIP("no reader for the format here");

    // The size is the largest a qint32 holds, so a decoder that believes its header meets the read
    // limit long before the entry's end.
    const auto entry = device(header, 0x7FFFFFFF);
    QVERIFY(entry);
    const std::optional<ImagePreview> read = readImagePreview(*entry, u"worst"_s);
    QVERIFY(entry->bytesRead() <= ImageReadLimit);
    QVERIFY(read);
    QVERIFY(read->image.isNull());
    QCOMPARE(read->problem, u"The image is larger than 256 MiB and is not shown."_s);
    // Shows that the limit ended the decode, and not a decoder that gave up earlier.
    QVERIFY(entry->limitReached());
    // Where the reader takes the bytes only once it has read the whole image, none took them.
    QVERIFY(read->format.isEmpty() || read->format == format);
}

void tst_ImagePreview::stopEndsTheDecode_data()
{
    QTest::addColumn<bool>("beforeTheStart");
    QTest::addColumn<bool>("stb");
    for (bool stb : {false, true}) {
        const char *reader = stb ? "stb_image's TGA" : "Qt's BMP";
        QTest::addRow("%s, before the start: nothing is read", reader) << true << stb;
        QTest::addRow("%s, once recognised: the pixels are not read", reader) << false << stb;
    }
}

void tst_ImagePreview::stopEndsTheDecode()
{
    QFETCH(bool, beforeTheStart);
    QFETCH(bool, stb);

    // 16 MiB of pixels, stored as they are.
    QImage image(2048, 2048, QImage::Format_ARGB32);
    image.fill(Qt::red);
    std::stop_source stop;
    const QByteArray file = stb ? tgaFile(image, TgaKind::TrueColour, false, false)
                                : encodedImage(image, "BMP");
    const QString name = stb ? u"red.tga"_s : u"red.bmp"_s;
    // The token goes to the device alone, so a stop reaches the decoder through its reads.
    const auto entry = device(file, 0, stop.get_token());
    QVERIFY(entry);
    if (beforeTheStart)
        stop.request_stop();
    // -1 stands for a callback that never ran; 0 would not do, as it is a possible count of bytes.
    qint64 readWhenRecognised = -1;
    const std::optional<ImagePreview> read = readImagePreview(*entry, name, {}, [&](const ImagePreview &) {
        readWhenRecognised = entry->bytesRead();
        // Asking from inside the callback puts the stop at a known point, after the header and
        // before the pixels.
        stop.request_stop();
    });
    QVERIFY(!read);
    if (beforeTheStart) {
        QCOMPARE(readWhenRecognised, -1);
        QCOMPARE(entry->bytesRead(), 0);
    } else {
        // The bound below is 64 KiB, as << binds tighter than <=, against megabytes of pixels.
        QVERIFY(readWhenRecognised >= 0);
        // No more than what the device had buffered.
        QVERIFY(entry->bytesRead() - readWhenRecognised <= 64 << 10);
    }
}

// The guiless main makes only a QCoreApplication, which is enough for QImage. The .moc is included
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_ImagePreview)
#include "tst_imagepreview.moc"
