#include "decode/tgareader.h"

#include <QBuffer>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A TGA header of 18 bytes, no image ID.
QByteArray tgaHeader(int type, int width, int height, int bits, int descriptor, int mapLength = 0,
                     int mapBits = 0, int mapFirst = 0)
{
    QByteArray bytes;
    const auto little16 = [&bytes](int value) { bytes.append(char(value & 0xFF)).append(char(value >> 8)); };
    bytes.append('\0').append(char(mapLength ? 1 : 0)).append(char(type));
    little16(mapFirst);
    little16(mapLength);
    bytes.append(char(mapBits));
    little16(0);
    little16(0);
    little16(width);
    little16(height);
    bytes.append(char(bits)).append(char(descriptor));
    return bytes;
}

// The end of a TGA 2.0 file: an extension area whose attributes type is attributesType (none
// where it is negative), then the footer.
QByteArray tga2Ending(qint64 fileSoFar, int attributesType)
{
    QByteArray bytes;
    qint64 extension = 0;
    if (attributesType >= 0) {
        extension = fileSoFar;
        QByteArray area(495, '\0');
        area[0] = char(495 & 0xFF);
        area[1] = char(495 >> 8);
        area[494] = char(attributesType);
        bytes += area;
    }
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(char((extension >> shift) & 0xFF));
    bytes.append(4, '\0');
    bytes.append("TRUEVISION-XFILE.").append('\0');
    return bytes;
}

QByteArray little16(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int value : values)
        bytes.append(char(value & 0xFF)).append(char(value >> 8));
    return bytes;
}

// 1-bit alpha, and red, green, blue of 5 bits each.
constexpr int A1 = 0x8000, R5 = 0x7C00, G5 = 0x3E0, B5 = 0x1F;

struct Read
{
    bool canRead = false;
    QImage image;
    QString problem;
    QString alpha;
};

Read readTga(const QByteArray &file)
{
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TgaReader reader(buffer);
    Read read;
    read.canRead = reader.canRead();
    if (!read.canRead)
        return read;
    if (!reader.read(&read.image))
        read.problem = reader.problem();
    read.alpha = reader.alpha();
    return read;
}

QList<QRgb> pixelsOf(const QImage &image)
{
    QList<QRgb> pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            pixels.append(image.pixel(x, y));
    }
    return pixels;
}

} // namespace

// The one TGA reader: every depth, both origins, RLE, the alpha bits as TGA 1.0 and 2.0 mark
// them, and files cut short. The images of other kinds, as a writer of the tests makes them,
// are in tst_imagepreview.
class tst_TgaReader final : public QObject
{
    Q_OBJECT

private slots:
    void pixelsAsTheFileHoldsThem_data();
    void pixelsAsTheFileHoldsThem();
    void cutShortWithTheSizes_data();
    void cutShortWithTheSizes();
};

void tst_TgaReader::pixelsAsTheFileHoldsThem_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QRgb>>("pixels");  // of 2 × 2 pixels, from the top left
    QTest::addColumn<QString>("alpha");

    // 2 × 2 pixels of 16 bits, stored from the bottom row up: red, green above blue, white.
    const QByteArray sixteen = little16({A1 | B5, A1 | R5 | G5 | B5, A1 | R5, G5});
    const QList<QRgb> fromBottom = {qRgb(255, 0, 0), qRgba(0, 255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    const QList<QRgb> opaque = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    const QByteArray header16 = tgaHeader(2, 2, 2, 16, 1);
    QTest::newRow("16 bits, TGA 2.0 whose extension says alpha")
            << header16 + sixteen + tga2Ending(18 + 8, 3) << fromBottom << u"alpha"_s;
    QTest::newRow("16 bits, TGA 2.0 whose extension says the bits are no alpha")
            << header16 + sixteen + tga2Ending(18 + 8, 0) << opaque << u"no alpha"_s;
    QTest::newRow("16 bits, TGA 2.0 without an extension area: the header's alpha bit")
            << header16 + sixteen + tga2Ending(18 + 8, -1) << fromBottom << u"alpha"_s;
    QTest::newRow("16 bits, TGA 1.0 with an alpha bit")
            << header16 + sixteen << fromBottom << u"alpha"_s;
    QTest::newRow("16 bits, TGA 1.0 without alpha bits")
            << tgaHeader(2, 2, 2, 16, 0) + sixteen << opaque << u"no alpha"_s;
    QTest::newRow("16 bits whose alpha bits are all 0: a picture, not nothing")
            << header16 + little16({B5, R5 | G5 | B5, R5, G5}) << opaque
            << u"no alpha (its alpha bits are all 0)"_s;
    QTest::newRow("15 bits") << tgaHeader(2, 2, 2, 15, 0) + sixteen << opaque << u"no alpha"_s;
    // Widened as v × 8 + v / 4: 0x10 is 132.
    QTest::newRow("16 bits, values between 0 and 31")
            << tgaHeader(2, 2, 1, 16, 0x20) + little16({0x10 << 10, 0x01 | 0x1E << 5})
            << QList<QRgb>{qRgb(132, 0, 0), qRgb(0, 247, 8)} << u"no alpha"_s;

    // 32 bits, blue, green, red, alpha.
    const QByteArray four("\x00\x00\xFF\xFF" "\x00\xFF\x00\x80" "\xFF\x00\x00\xFF" "\xFF\xFF\xFF\x00", 16);
    QTest::newRow("32 bits from the top left")
            << tgaHeader(2, 2, 2, 32, 0x28) + four
            << QList<QRgb>{qRgb(255, 0, 0), qRgba(0, 255, 0, 0x80), qRgb(0, 0, 255), qRgba(255, 255, 255, 0)}
            << u"alpha"_s;
    QTest::newRow("32 bits from the top right")
            << tgaHeader(2, 2, 2, 32, 0x38) + four
            << QList<QRgb>{qRgba(0, 255, 0, 0x80), qRgb(255, 0, 0), qRgba(255, 255, 255, 0), qRgb(0, 0, 255)}
            << u"alpha"_s;
    QTest::newRow("32 bits from the bottom right")
            << tgaHeader(2, 2, 2, 32, 0x18) + four
            << QList<QRgb>{qRgba(255, 255, 255, 0), qRgb(0, 0, 255), qRgba(0, 255, 0, 0x80), qRgb(255, 0, 0)}
            << u"alpha"_s;
    QTest::newRow("32 bits without alpha bits: the fourth byte is not in use")
            << tgaHeader(2, 2, 2, 32, 0x20) + four << opaque + QList<QRgb>{}
            << u"no alpha (its alpha bits are not in use)"_s;
    QTest::newRow("32 bits, premultiplied as TGA 2.0 says")
            << tgaHeader(2, 2, 2, 32, 0x28) + QByteArray("\x00\x00\x40\x80" "\x00\x00\x00\x00" "\xFF\xFF\xFF\xFF" "\x10\x10\x10\x10", 16)
                       + tga2Ending(18 + 16, 4)
            << QList<QRgb>{qRgba(0x7F, 0, 0, 0x80), qRgba(0, 0, 0, 0), qRgb(255, 255, 255), qRgba(255, 255, 255, 0x10)}
            << u"premultiplied alpha"_s;

    // RLE: a run of three across the first row into the second, then one raw pixel.
    QTest::newRow("24 bits, RLE, a run across rows")
            << tgaHeader(10, 2, 2, 24, 0x20) + QByteArray("\x82\x00\x00\xFF" "\x00\xFF\xFF\xFF", 8)
            << QList<QRgb>{qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)}
            << u"no alpha"_s;
    QTest::newRow("greyscale of 16 bits: grey and alpha")
            << tgaHeader(3, 2, 1, 16, 0x28) + QByteArray("\x40\xFF\xC0\x20", 4)
            << QList<QRgb>{qRgb(0x40, 0x40, 0x40), qRgba(0xC0, 0xC0, 0xC0, 0x20)} << u"alpha"_s;
    // A map of two 16-bit colours whose first index is 10.
    QTest::newRow("colour-mapped, a 16-bit map from index 10")
            << tgaHeader(1, 2, 1, 8, 0x20, 2, 16, 10) + little16({R5, B5}) + QByteArray("\x0B\x0A", 2)
            << QList<QRgb>{qRgb(0, 0, 255), qRgb(255, 0, 0)} << u"no alpha"_s;
    QTest::newRow("colour-mapped, RLE")
            << tgaHeader(9, 2, 1, 8, 0x20, 2, 16, 0) + little16({R5, B5}) + QByteArray("\x81\x01", 2)
            << QList<QRgb>{qRgb(0, 0, 255), qRgb(0, 0, 255)} << u"no alpha"_s;
}

void tst_TgaReader::pixelsAsTheFileHoldsThem()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QRgb>, pixels);
    QFETCH(QString, alpha);

    const Read read = readTga(file);
    QVERIFY(read.canRead);
    QCOMPARE(read.problem, QString());
    QCOMPARE(read.alpha, alpha);
    QCOMPARE(read.image.hasAlphaChannel(), alpha.startsWith(u"alpha"_s) || alpha.startsWith(u"premultiplied"_s));
    const QImage argb = read.image.convertToFormat(QImage::Format_ARGB32);
    const QList<QRgb> got = pixelsOf(argb);
    QCOMPARE(got.size(), pixels.size());
    for (qsizetype i = 0; i < pixels.size(); ++i) {
        QVERIFY2(got[i] == pixels[i], qPrintable(u"pixel %1: %2, not %3"_s.arg(i)
                                                         .arg(got[i], 8, 16, QChar(u'0'))
                                                         .arg(pixels[i], 8, 16, QChar(u'0'))));
    }
}

void tst_TgaReader::cutShortWithTheSizes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("problem");

    const QLocale locale;
    // 64 × 64 pixels of 24 bits: 12,288 bytes of pixels after the header.
    const QByteArray header = tgaHeader(2, 64, 64, 24, 0);
    QTest::newRow("uncompressed, cut after 200 bytes")
            << header + QByteArray(182, '\x7F')
            << u"The TGA file is cut short: its header tells of 64 × 64 pixels of 24 bits, which with "
               "its headers take %1 bytes, but the entry holds 200."_s.arg(locale.toString(12306));
    QTest::newRow("TGA 2.0, its footer where the pixels should go on")
            << header + QByteArray(182, '\x7F') + tga2Ending(200, -1)
            << u"The TGA file is cut short: its header tells of 64 × 64 pixels of 24 bits, which with "
               "its headers take %1 bytes, but the entry holds 226."_s.arg(locale.toString(12306));
    // Packets of one pixel each, 4 bytes: 37 of the 4096 pixels are there, in bytes that runs
    // of 128 pixels could have filled all 4096 with.
    QByteArray single;
    for (int i = 0; i < 37; ++i)
        single.append("\x00\x10\x20\x30", 4);
    QTest::newRow("RLE, its packets ending early")
            << tgaHeader(10, 64, 64, 24, 0) + single
            << u"The TGA file is cut short: the entry's 166 bytes end in its RLE-compressed pixels, "
               "after 37 of its 64 × 64 pixels of 24 bits."_s;
    // Runs of 128 pixels, 4 bytes each: 524,288 of them for 8192 × 8192 pixels; 10 are there.
    // Its pixels would take 256 MiB before the first packet is read.
    QByteArray runs;
    for (int i = 0; i < 10; ++i)
        runs.append("\xFF\x10\x20\x30", 4);
    QTest::newRow("RLE, far too short for the pixels it tells of")
            << tgaHeader(10, 8192, 8192, 24, 0) + runs
            << u"The TGA file is cut short: its header tells of 8192 × 8192 pixels of 24 bits, which "
               "even RLE-compressed take at least %1 bytes with its headers, but the entry holds 58."_s
                       .arg(locale.toString(2097170));
    QTest::newRow("a colour map cut short")
            << tgaHeader(1, 4, 4, 8, 0, 256, 24) + QByteArray(100, '\0')
            << u"The TGA file is cut short: its header tells of 4 × 4 pixels of 8 bits, which with its "
               "headers take 802 bytes, but the entry holds 118."_s;
}

void tst_TgaReader::cutShortWithTheSizes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, problem);

    const Read read = readTga(file);
    QVERIFY(read.canRead);
    QVERIFY(read.image.isNull());
    QCOMPARE(read.problem, problem);
}

QTEST_GUILESS_MAIN(tst_TgaReader)
#include "tst_tgareader.moc"
