/*
 * Sends requests and answers through memory buffers and checks that the reading side gives back
 * what the writing side put in, or refuses it. The round trips pass a value to encodeRequest() or
 * to one of the write functions and hand the resulting bytes to readRequest() or readAnswer(). The
 * refusal tests start from bytes put together by hand, or from a writer that accepts what the
 * reader must not. Where several answers share one buffer, its position is what carries the
 * reading on, so their reads must follow the order of the writes.
 */
#include "decode/decodeprotocol.h"

#include <QBuffer>
#include <QTest>
#include <QtEndian>

#include <array>

using namespace Qt::StringLiterals;

// Lets the data table below keep a request in a QVariant, from which QFETCH takes it back by type.
Q_DECLARE_METATYPE(DecodeRequest)

namespace {

// An image of size in format whose every byte differs from its neighbours', and a colour
// table where the format has one.
QImage patterned(QSize size, QImage::Format format)
{
    QImage image(size, format);
    // sizeInBytes() counts the padding at the ends of rows too, so padding mistaken for pixels
    // shows up. The step of 7 wraps at 256: byte 36 is 255 and byte 37 is 6.
    for (qsizetype i = 0; i < image.sizeInBytes(); ++i)
        image.bits()[i] = uchar(i * 7 + 3);
    // The pattern names indices up to 255 but the table holds three colours, so the reader meets
    // indices past its end. The third colour is not opaque, which shows whether alpha survives.
    if (format == QImage::Format_Indexed8)
        image.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgba(7, 8, 9, 10)});
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    return image;
}

// qFatal ends the whole run, since QVERIFY can only be used where a plain return is allowed and
// this function returns the bytes.
QByteArray written(const std::function<bool(QIODevice &)> &write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!write(buffer))
        qFatal("the answer was not written");
    return bytes;
}

// Takes its own copy because QBuffer works on an array it can point to. It reads from the first
// byte and stops after one answer; the tests of several answers keep a buffer of their own
// instead.
std::optional<DecodeAnswer> readFrom(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readAnswer(buffer);
}

std::optional<DecodeRequest> requestFrom(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readRequest(buffer);
}

// The byte order is fixed whatever the host's is: 65 becomes 41 00 00 00, and -1 becomes four
// bytes of FF.
QByteArray little32(qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

// What an answer tells before its pixels, as the helper would write it: no format, no size, no
// problem, no read error, bits a pixel, three empty words, the layout (levels, faces, layers,
// depth) and the subimage.
QByteArray told(qint32 bits = 0, const std::array<qint32, 4> &layout = {1, 0, 1, 1})
{
    // Counted from here, the length of the format name is at 0, the width at 4, the height at 8,
    // the problem's length at 12, the read error at 16 and the bits a pixel at 20. A size of -1 by
    // -1 is what an invalid QSize holds.
    QByteArray bytes = little32(0) + little32(-1) + little32(-1) + little32(0) + little32(0)
            + little32(bits) + little32(0) + little32(0) + little32(0);
    // The faces take one byte and the other three numbers four each, so the layout is 13 bytes and
    // the whole block 61.
    bytes += little32(layout[0]) + char(layout[1]) + little32(layout[2]) + little32(layout[3]);
    return bytes + little32(0) + little32(0) + little32(0);
}

// An image answer as the helper would write it, its pixel header as given: the format, the
// width, the height and the colour count, then pixels bytes.
QByteArray imageAnswer(qint32 format, qint32 width, qint32 height, qint32 colours, qint64 pixels = 0,
                       const QByteArray &before = told())
{
    // The kind is a single byte in front, so every offset within told() is one higher in the
    // finished answer.
    QByteArray answer(1, char(DecodeAnswer::Kind::Image));
    answer += before;
    answer += little32(format) + little32(width) + little32(height) + little32(colours);
    // Four bytes a colour, then the pixels, all of the same value. The header is not checked
    // against them: with no colours and no pixels an answer is 1 + 61 + 16 = 78 bytes, whatever
    // size it claims.
    answer += QByteArray(colours * 4 + pixels, '\x11');
    return answer;
}

} // namespace

// The bytes the tool and its decoder helper say to each other: what one side writes the other
// reads as it was, and what a helper gone astray sends is refused before it takes memory.
class tst_DecodeProtocol final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order they are declared. One whose name ends in _data is no
    // test of its own: it fills the table for the slot it is named after, which then runs once a
    // row.
    void requestsComeAsTheyWent_data();
    void requestsComeAsTheyWent();
    void requestsCutShortOrMarkedOtherwiseAreRefused();
    void answersComeAsTheyWent_data();
    void answersComeAsTheyWent();
    void whatTheReaderToldComesAsItWent();
    void soundsComeAsTheyWent();
    void soundsBeyondTheToolsLimitsAreRefused_data();
    void soundsBeyondTheToolsLimitsAreRefused();
    void answersFollowOneAnother();
    void pixelsBeyondTheToolsLimitsAreRefused_data();
    void pixelsBeyondTheToolsLimitsAreRefused();
    void everyIndexHasAColour();
};

void tst_DecodeProtocol::requestsComeAsTheyWent_data()
{
    QTest::addColumn<DecodeRequest>("request");
    QTest::newRow("an entry of the archive")
            << DecodeRequest{DecodeRequest::Kind::Image, {88, 4096}, u"\\textures\\wall.tga"_s, {}};
    QTest::newRow("a name beyond ASCII, a control character in it")
            << DecodeRequest{DecodeRequest::Kind::Image, {0, 0}, u"\\Müll\\\t日本.png"_s, {}};
    // 0x7FFFFFFF is the largest value of a signed 32-bit number, so a sign lost or gained on the
    // way would show here.
    QTest::newRow("the largest offset and size")
            << DecodeRequest{DecodeRequest::Kind::Image, {0x7FFFFFFF, 0x7FFFFFFF}, u"x"_s, {}};
    // The layer of -1 checks that negative numbers of a subimage keep their sign.
    QTest::newRow("a texture's level, face and layer")
            << DecodeRequest{DecodeRequest::Kind::Image, {1, 2}, u"sky.dds"_s, Subimage{3, 5, -1}};
}

void tst_DecodeProtocol::requestsComeAsTheyWent()
{
    QFETCH(DecodeRequest, request);
    QByteArray bytes = encodeRequest(request);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // An empty optional is not equal to a request, so a refusal fails here as well as a changed
    // field.
    QCOMPARE(readRequest(buffer), request);
    // Read to its end, and no further.
    QVERIFY(buffer.atEnd());
}

void tst_DecodeProtocol::requestsCutShortOrMarkedOtherwiseAreRefused()
{
    const QByteArray whole = encodeRequest({DecodeRequest::Kind::Image, {88, 16}, u"logo.png"_s, {}});
    // Tries every proper prefix, the empty one included, so a cut inside any field has to be
    // noticed. The message gives the length that was wrongly accepted.
    for (qsizetype size = 0; size < whole.size(); ++size)
        QVERIFY2(!requestFrom(whole.left(size)), qPrintable(QString::number(size)));
    QByteArray otherMark = whole;
    // Index 3 is the last byte of the four-byte mark; the other three still match, so the reader
    // has to compare the whole mark.
    otherMark[3] = '2';
    QVERIFY(!requestFrom(otherMark));
    QByteArray otherKind = whole;
    // The kind is the byte right after the mark.
    otherKind[4] = '\x09';
    QVERIFY(!requestFrom(otherKind));
    // A name's length beyond what the "Filename:" field holds.
    QByteArray longName = whole.left(4 + 1 + 16 + 12) + little32(1 << 20);
    QVERIFY(!requestFrom(longName + QByteArray(1 << 20, 'n')));
}

void tst_DecodeProtocol::answersComeAsTheyWent_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<int>("readError");
    QTest::addColumn<QImage>("image");

    const auto recognised = int(DecodeAnswer::Kind::Recognised);
    const auto image = int(DecodeAnswer::Kind::Image);
    QTest::newRow("recognised") << recognised << QByteArray("png") << QSize(37, 23) << QString()
                                << 0 << QImage();
    // QSize() is -1 by -1. Both sides missing is a valid answer, while a width without a height is
    // refused further down.
    QTest::newRow("recognised, no size told")
            << recognised << QByteArray("xbm") << QSize() << QString() << 0 << QImage();
    // An answer of the Image kind need not carry pixels: the null image goes with the problem that
    // explains it.
    QTest::newRow("not shown, why") << image << QByteArray("bmp") << QSize(10000, 10000)
                                    << u"The image is too large to show."_s << 0 << QImage();
    QTest::newRow("the archive could not be read")
            << image << QByteArray("png") << QSize(1, 1) << u"The image cannot be read: …"_s << 5
            << QImage();
    // Thirteen pixels fill no whole number of 32-bit words in the narrower formats: a Mono row
    // uses 2 bytes of 4, an Indexed8 row 13 of 16 and an RGB888 row 39 of 40. The first element
    // spells out std::pair so that the type of the list can be deduced.
    for (const auto &[name, format] :
         {std::pair{"RGB32", QImage::Format_RGB32}, {"ARGB32", QImage::Format_ARGB32},
          {"Indexed8", QImage::Format_Indexed8}, {"Mono", QImage::Format_Mono},
          {"Grayscale16", QImage::Format_Grayscale16}, {"RGBA64", QImage::Format_RGBA64},
          {"RGB888, rows padded", QImage::Format_RGB888}}) {
        const QSize size(13, 7);
        QTest::addRow("pixels, %s", name) << image << QByteArray("png") << size << QString() << 0
                                          << patterned(size, format);
    }
    // Rows longer than QImage makes them, in memory of a reader's own.
    constexpr int Stride = 64;
    // Nine ARGB32 pixels need 36 bytes, and each row here takes 64, so bytes 36 to 63 are not
    // pixels. A writer that took the rows for closely packed would shift the second and third.
    auto *rows = new uchar[3 * Stride];
    for (int i = 0; i < 3 * Stride; ++i)
        rows[i] = uchar(i * 5 + 1);
    // The image does not copy rows. Its cleanup function frees them when the last QImage sharing
    // them goes, which is after the table is done with it, so they must not be freed here.
    const QImage padded(
            rows, 9, 3, Stride, QImage::Format_ARGB32,
            [](void *data) { delete[] static_cast<uchar *>(data); }, rows);
    QTest::newRow("pixels in rows longer than QImage makes them")
            << image << QByteArray("tga") << QSize(9, 3) << QString() << 0 << padded;
}

void tst_DecodeProtocol::answersComeAsTheyWent()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(QString, problem);
    QFETCH(int, readError);
    QFETCH(QImage, image);

    ImagePreview told;
    told.format = format;
    told.size = size;
    told.problem = problem;
    told.image = image;
    // Of a failure only the number crosses. The text given here must not come back, and the reader
    // reports the number in readError while image.failure stays empty.
    if (readError)
        told.failure = Failure{readError, u"not sent"_s};
    const std::optional<DecodeAnswer> read = readFrom(written([&](QIODevice &device) {
        return kind == int(DecodeAnswer::Kind::Recognised) ? writeRecognised(device, told)
                                                           : writeImage(device, told);
    }));
    QVERIFY(read);
    QCOMPARE(int(read->kind), kind);
    QCOMPARE(read->image.format, format);
    QCOMPARE(read->image.size, size);
    QCOMPARE(read->image.problem, problem);
    QCOMPARE(read->readError, readError);
    QVERIFY(!read->image.failure);
    QCOMPARE(read->image.image.format(), image.format());
    QCOMPARE(read->image.image.size(), image.size());
    for (int y = 0; y < image.height(); ++y) {
        // Only the bytes that hold pixels are compared, rounded up to whole ones: 13 Mono pixels
        // give (13 + 7) / 8 = 2. Padding may differ between the two images. A null image has no
        // rows, so the loop is skipped.
        const qsizetype row = (qsizetype(image.width()) * image.depth() + 7) / 8;
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(read->image.image.constScanLine(y)), row),
                 QByteArray(reinterpret_cast<const char *>(image.constScanLine(y)), row));
    }
    // The table read may be longer than the one sent, as it is for indexed pixels, so only the
    // colours that were sent are compared.
    if (!image.colorTable().isEmpty())
        QCOMPARE(read->image.image.colorTable().mid(0, image.colorCount()), image.colorTable());
}

// What the status line tells and a texture's layout come as they went.
void tst_DecodeProtocol::whatTheReaderToldComesAsItWent()
{
    ImagePreview image;
    image.format = "dds";
    image.size = QSize(64, 32);
    image.bitsPerPixel = 8;
    image.alpha = u"premultiplied alpha"_s;
    image.compression = u"BC7"_s;
    image.pixelFormat = u"BC7_UNORM"_s;
    // The numbers fit the size: halving 64 down to 1 passes through seven levels. Two faces that
    // are not neighbours show that the faces cross as a set of bits and not as a count.
    image.layout = {7, TextureLayout::PositiveX | TextureLayout::NegativeZ, 3, 1};
    image.subimage = {2, 1, 2};
    const std::optional<DecodeAnswer> read =
            readFrom(written([&](QIODevice &device) { return writeRecognised(device, image); }));
    QVERIFY(read);
    QCOMPARE(read->image.bitsPerPixel, 8);
    QCOMPARE(read->image.alpha, image.alpha);
    QCOMPARE(read->image.compression, image.compression);
    QCOMPARE(read->image.pixelFormat, image.pixelFormat);
    QVERIFY(read->image.layout == image.layout);
    QVERIFY(read->image.subimage == image.subimage);
}

// A sound's answers: what the decoder told, the samples and the waveform, as they went.
void tst_DecodeProtocol::soundsComeAsTheyWent()
{
    AudioPreview sound;
    sound.codec = u"Ogg Vorbis"_s;
    sound.sampleRate = 44100;
    sound.channels = 2;
    sound.frames = 3;
    // Three frames of two channels at two bytes a sample make the twelve bytes, which agrees with
    // the fields above; the reader refuses samples that end within a frame.
    sound.pcm = QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12);
    sound.waveform = {{-3, 4}, {-100, 200}};
    sound.problem = u"The file is cut short: the first 0:00.0 can be played."_s;
    AudioPreview told = sound;
    // The first answer comes before any decoding, so it has neither samples nor waveform. Its
    // failure is there to see the number arrive in readError.
    told.pcm.clear();
    told.waveform.clear();
    told.failure = Failure{5, u"not sent"_s};
    QByteArray bytes = written([&](QIODevice &device) {
        // The three answers go into one array back to back. A write that fails stops the chain,
        // and written() then ends the run.
        return writeRecognisedSound(device, told) && writeSound(device, sound) && writeNotASound(device);
    });
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<DecodeAnswer> recognised = readAnswer(buffer);
    const std::optional<DecodeAnswer> decoded = readAnswer(buffer);
    const std::optional<DecodeAnswer> none = readAnswer(buffer);
    QVERIFY(recognised && decoded && none);
    QCOMPARE(recognised->kind, DecodeAnswer::Kind::RecognisedSound);
    QCOMPARE(recognised->readError, 5);
    QCOMPARE(recognised->sound.codec, sound.codec);
    QCOMPARE(decoded->kind, DecodeAnswer::Kind::Sound);
    QCOMPARE(decoded->readError, 0);
    const AudioPreview &read = decoded->sound;
    QCOMPARE(read.codec, sound.codec);
    QCOMPARE(read.sampleRate, sound.sampleRate);
    QCOMPARE(read.channels, sound.channels);
    QCOMPARE(read.frames, sound.frames);
    QCOMPARE(read.pcm, sound.pcm);
    QCOMPARE(read.waveform, sound.waveform);
    QCOMPARE(read.problem, sound.problem);
    QCOMPARE(none->kind, DecodeAnswer::Kind::NotASound);
}

// Samples the audio view could not play as they come are refused, and so are too many.
void tst_DecodeProtocol::soundsBeyondTheToolsLimitsAreRefused_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<QByteArray>("pcm");
    QTest::addColumn<int>("peaks");
    // A frame of two channels is four bytes, so six bytes are a frame and a half.
    QTest::newRow("samples that are no whole frames") << 2 << 44100 << qint64(-1) << QByteArray(6, '\1') << 0;
    // With no channels a frame has no size at all, so the reader cannot measure the samples by it.
    QTest::newRow("samples of no channel") << 0 << 44100 << qint64(-1) << QByteArray(4, '\1') << 0;
    // 18 bytes are exactly one frame of nine channels, so the channel count alone is out of range.
    QTest::newRow("samples of nine channels") << 9 << 44100 << qint64(-1) << QByteArray(18, '\1') << 0;
    QTest::newRow("samples at no rate") << 1 << 0 << qint64(-1) << QByteArray(2, '\1') << 0;
    // One below the -1 of the other rows, and with no samples sent, so nothing but the length can
    // be the reason.
    QTest::newRow("a length below none") << 1 << 44100 << qint64(-2) << QByteArray() << 0;
    QTest::newRow("2049 peaks") << 1 << 44100 << qint64(-1) << QByteArray(2, '\1') << 2049;
}

void tst_DecodeProtocol::soundsBeyondTheToolsLimitsAreRefused()
{
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(qint64, frames);
    QFETCH(QByteArray, pcm);
    QFETCH(int, peaks);
    AudioPreview sound;
    sound.channels = channels;
    sound.sampleRate = rate;
    sound.frames = frames;
    sound.pcm = pcm;
    sound.waveform.resize(peaks);
    // The writer has to accept these values, or written() would end the run: the limits are kept
    // by the reading side.
    QByteArray bytes = written([&](QIODevice &device) { return writeSound(device, sound); });
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Starts as the opposite of what is expected, so the reader must clear it itself. True would
    // mean that the other side had simply finished.
    bool ended = true;
    QVERIFY(!readAnswer(buffer, &ended));
    QVERIFY(!ended);
}

void tst_DecodeProtocol::answersFollowOneAnother()
{
    ImagePreview told;
    told.format = "gif";
    told.size = QSize(2, 2);
    ImagePreview decoded = told;
    decoded.image = patterned(QSize(2, 2), QImage::Format_ARGB32);
    QByteArray bytes = written([&](QIODevice &device) {
        return writeRecognised(device, told) && writeImage(device, decoded) && writeNotAnImage(device);
    });
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<DecodeAnswer> first = readAnswer(buffer);
    const std::optional<DecodeAnswer> second = readAnswer(buffer);
    const std::optional<DecodeAnswer> third = readAnswer(buffer);
    QVERIFY(first && second && third);
    QCOMPARE(first->kind, DecodeAnswer::Kind::Recognised);
    QCOMPARE(second->kind, DecodeAnswer::Kind::Image);
    QCOMPARE(second->image.image, decoded.image);
    QCOMPARE(third->kind, DecodeAnswer::Kind::NotAnImage);
    // The fourth read starts exactly at the end of the buffer. It gives no answer either, but
    // ended tells this apart from an answer that was refused.
    bool ended = false;
    QVERIFY(!readAnswer(buffer, &ended));
    QVERIFY(ended);
}

void tst_DecodeProtocol::pixelsBeyondTheToolsLimitsAreRefused_data()
{
    QTest::addColumn<QByteArray>("answer");
    const qint32 rgb32 = QImage::Format_RGB32;
    // 131072 × 131072 × 4 bytes is 2 to the power of 36. None of them follow, so the header alone
    // has to be enough for a refusal.
    QTest::newRow("pixels of 64 GiB") << imageAnswer(rgb32, 131072, 131072, 0);
    // A single column of 67108865 pixels, one more than fills 256 MiB.
    QTest::newRow("pixels of 256 MiB and 4 bytes") << imageAnswer(rgb32, 1, (64 << 20) + 1, 0);
    // From here on most rows carry the 64 bytes that 4 × 4 pixels of 32 bits need, so the field
    // named is the only thing wrong.
    QTest::newRow("a negative width") << imageAnswer(rgb32, -4, 4, 0, 64);
    QTest::newRow("no height") << imageAnswer(rgb32, 4, 0, 0, 64);
    // NImageFormats is the count of formats, one past the last valid value.
    QTest::newRow("no format Qt knows") << imageAnswer(QImage::NImageFormats, 4, 4, 0, 64);
    QTest::newRow("a negative format") << imageAnswer(-3, 4, 4, 0, 64);
    QTest::newRow("257 colours") << imageAnswer(QImage::Format_Indexed8, 4, 4, 257, 16);
    QTest::newRow("colours for pixels that hold theirs") << imageAnswer(rgb32, 4, 4, 1, 64);
    QTest::newRow("fewer pixels than the size") << imageAnswer(rgb32, 4, 4, 0, 63);
    QByteArray otherKind = imageAnswer(rgb32, 4, 4, 0, 64);
    otherKind[0] = '\x09';
    QTest::newRow("no kind of answer") << otherKind;
    QByteArray longFormat = imageAnswer(rgb32, 4, 4, 0, 64);
    // Bytes 1 to 4 hold the length of the format name. Putting the name itself in as well keeps
    // every later field readable.
    longFormat.replace(1, 4, little32(65) + QByteArray(65, 'f'));
    QTest::newRow("a format name of 65 bytes") << longFormat;
    QByteArray halfSized = imageAnswer(rgb32, 4, 4, 0, 64);
    // Bytes 5 to 8 are the width, which becomes 7 while the height after it stays -1.
    halfSized.replace(5, 4, little32(7));
    QTest::newRow("a width told without a height") << halfSized;
    QTest::newRow("more bits a pixel than any format has")
            << imageAnswer(rgb32, 4, 4, 0, 64, told(129));
    // Seventeen levels are a full chain from 65536 down to 1, so 18 is the first count beyond it.
    QTest::newRow("18 mip levels") << imageAnswer(rgb32, 4, 4, 0, 64, told(32, {18, 0, 1, 1}));
    QTest::newRow("no mip level") << imageAnswer(rgb32, 4, 4, 0, 64, told(32, {0, 0, 1, 1}));
    // The six faces take the bits 0x01 to 0x20; 0x40 is the next one.
    QTest::newRow("a cube face beyond the six")
            << imageAnswer(rgb32, 4, 4, 0, 64, told(32, {1, 0x40, 1, 1}));
    QTest::newRow("2049 layers") << imageAnswer(rgb32, 4, 4, 0, 64, told(32, {1, 0, 2049, 1}));
    QTest::newRow("a volume 65537 slices deep")
            << imageAnswer(rgb32, 4, 4, 0, 64, told(32, {1, 0, 1, 65537}));
}

void tst_DecodeProtocol::pixelsBeyondTheToolsLimitsAreRefused()
{
    QFETCH(QByteArray, answer);
    QBuffer buffer(&answer);
    buffer.open(QIODevice::ReadOnly);
    bool ended = true;
    QVERIFY(!readAnswer(buffer, &ended));
    // Not the end of what the helper said: what it said is no answer.
    QVERIFY(!ended);
}

// Indexed pixels may name colours past the table the helper sends: each has one, opaque black.
void tst_DecodeProtocol::everyIndexHasAColour()
{
    QImage image(4, 1, QImage::Format_Indexed8);
    image.setColorTable({qRgb(10, 20, 30)});
    // For an indexed image fill() takes an index, so all four pixels name colour 200 of a table
    // that has one.
    image.fill(200);
    ImagePreview decoded;
    decoded.image = image;
    const std::optional<DecodeAnswer> read =
            readFrom(written([&](QIODevice &device) { return writeImage(device, decoded); }));
    QVERIFY(read);
    // The reader extends the table to the 256 values a byte can have. The colour that was sent
    // keeps its place, and qRgb() in the last check means full opacity.
    QCOMPARE(read->image.image.colorCount(), 256);
    QCOMPARE(read->image.image.color(0), qRgb(10, 20, 30));
    QCOMPARE(read->image.image.pixel(0, 0), qRgb(0, 0, 0));
}

// Starts a QCoreApplication only, so no display is needed; QImage works without one. The moc
// output is included because the class with Q_OBJECT is in a source file.
QTEST_GUILESS_MAIN(tst_DecodeProtocol)
#include "tst_decodeprotocol.moc"
