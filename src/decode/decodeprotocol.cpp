/*
 * Turns decode requests and answers into bytes and back. Writer gathers a message's fields in
 * memory, and Reader takes them from a device one by one. The stream does not name its fields, so
 * the writing and the reading function of a message must agree on their order and widths; a change
 * to one needs the same change to the other. An answer opens with a byte for its kind, by which
 * readAnswer() picks the functions that read the description and then the pixels or samples.
 * Lengths and dimensions are checked before memory is set aside for them.
 */
#include "decode/decodeprotocol.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace {

// The first bytes of a request: which protocol, and which form of it.
constexpr char RequestMark[4] = {'V', 'D', 'R', '1'};

// The longest texts either side takes: the "Filename:" text, a reader's format name, the
// problem text and the status line's words. The field takes 32767 characters at most, 3 bytes
// each in UTF-8.
constexpr qint64 NameBytesLimit = 3 * 32767;
// Writers cut their texts to these limits and readers refuse longer ones, so a text that was cut
// to size is not turned away for its length.
constexpr qint64 FormatBytesLimit = 64;
constexpr qint64 ProblemBytesLimit = 64 << 10;
constexpr qint64 WordsBytesLimit = 256;

// The most images a texture holds that the tool takes, as the DDS reader counts them: a mip
// level for each halving of 65536 pixels, 2048 array layers, volumes 65536 slices deep.
constexpr int LevelLimit = 17;
constexpr int LayerLimit = 2048;
constexpr int DepthLimit = 65536;
// One bit for each of six faces; readTold() refuses a mask with either of the two higher bits set.
constexpr quint8 AllFaces = 0x3F;

// The most colours an indexed image holds.
constexpr int ColourLimit = 256;

// Collects fields in memory; a device sees them only when written() is passed to writeAll().
// Methods return the writer, so that calls can be chained in the order of the fields.
class Writer
{
public:
    // The argument's type decides how many bytes are written, which is why callers cast: qint32(5)
    // becomes 05 00 00 00. Changing a cast changes the protocol.
    template<typename Integer>
    Writer &integer(Integer value)
    {
        char bytes[sizeof value];
        qToLittleEndian(value, bytes);
        m_bytes.append(bytes, sizeof value);
        return *this;
    }
    // Puts the length first as 4 bytes, so "abc" takes 7 bytes in all. Reader::bytes() is the
    // counterpart.
    Writer &bytes(const QByteArray &bytes)
    {
        integer(quint32(bytes.size()));
        m_bytes.append(bytes);
        return *this;
    }
    // Adds no length: for data whose size the reader knows beforehand.
    Writer &raw(const char *data, qsizetype size)
    {
        m_bytes.append(data, size);
        return *this;
    }
    // Refers into the writer and is valid only as long as the writer lives.
    const QByteArray &written() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Holds no buffer of its own, so it takes from the device just the bytes of the fields asked for.
// Bytes taken before a failure are not put back, so reading cannot resume after one.
class Reader
{
public:
    explicit Reader(QIODevice &device)
        : m_device(device)
    {
    }

    // size bytes into data, all of them, or false.
    bool raw(char *data, qint64 size)
    {
        // A device may give fewer bytes than asked for, as a pipe does, so this goes on until all
        // have come. A read of 0 bytes counts as the end, which means the device has to block
        // while it waits. A size of 0 succeeds without a read.
        while (size > 0) {
            const qint64 got = m_device.read(data, size);
            if (got <= 0)
                return false;
            data += got;
            size -= got;
        }
        return true;
    }
    template<typename Integer>
    std::optional<Integer> integer()
    {
        char bytes[sizeof(Integer)];
        if (!raw(bytes, sizeof bytes))
            return std::nullopt;
        // Converts from little-endian whatever the machine's own order.
        return qFromLittleEndian<Integer>(bytes);
    }
    // Bytes of a length told first, refused where the length passes limit.
    std::optional<QByteArray> bytes(qint64 limit)
    {
        const std::optional<quint32> size = integer<quint32>();
        // The length is checked before the array is allocated, so a wrong one cannot ask for up to
        // 4 GiB. Both sides are compared as 64-bit numbers.
        if (!size || *size > limit)
            return std::nullopt;
        // Left uninitialised because raw() either fills it whole or the array is dropped.
        QByteArray bytes(qsizetype(*size), Qt::Uninitialized);
        if (!raw(bytes.data(), bytes.size()))
            return std::nullopt;
        return bytes;
    }
    // limit counts UTF-8 bytes, not characters. A writer's cut may split a character; fromUtf8()
    // then puts replacement characters in its place rather than failing.
    std::optional<QString> text(qint64 limit)
    {
        const std::optional<QByteArray> utf8 = bytes(limit);
        if (!utf8)
            return std::nullopt;
        return QString::fromUtf8(*utf8);
    }

private:
    QIODevice &m_device;
};

// The bytes of each row of an image of width pixels in format: as QImage lays them out, on
// 32-bit bounds.
qint64 rowBytes(int width, QImage::Format format)
{
    // Rounds the bits up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32
    // = 8 words, 32 bytes. The width is widened first so that the product cannot overflow an int.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return (qint64(width) * depth + 31) / 32 * 4;
}

// The formats whose pixels are indexes into a colour table. writeImage() sends a table only for
// these, and readPixels() refuses colours for others.
bool isIndexed(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB
            || format == QImage::Format_Indexed8;
}

void writeSubimage(Writer &writer, const Subimage &subimage)
{
    writer.integer(qint32(subimage.level)).integer(qint32(subimage.face)).integer(qint32(subimage.layer));
}

std::optional<Subimage> readSubimage(Reader &reader)
{
    // Separate statements fix the order of the reads; as arguments of one function call they could
    // run in any order.
    const std::optional<qint32> level = reader.integer<qint32>();
    const std::optional<qint32> face = reader.integer<qint32>();
    const std::optional<qint32> layer = reader.integer<qint32>();
    if (!level || !face || !layer)
        return std::nullopt;
    return Subimage{*level, *face, *layer};
}

void writeTold(Writer &writer, const ImagePreview &image)
{
    writer.bytes(image.format.left(FormatBytesLimit));
    // An image of unknown size goes out as -1 by -1, the one pair with negative numbers that
    // readTold() accepts.
    const bool sized = image.size.isValid();
    writer.integer(qint32(sized ? image.size.width() : -1))
            .integer(qint32(sized ? image.size.height() : -1))
            .bytes(image.problem.toUtf8().left(ProblemBytesLimit))
            .integer(qint32(image.failure ? image.failure->number : 0))
            .integer(qint32(image.bitsPerPixel));
    // readTold() fills the same three texts in this same order; nothing in the stream tells them
    // apart.
    for (const QString *words : {&image.alpha, &image.compression, &image.pixelFormat})
        writer.bytes(words->toUtf8().left(WordsBytesLimit));
    const TextureLayout &layout = image.layout;
    writer.integer(qint32(layout.levels))
            .integer(quint8(layout.faces))
            .integer(qint32(layout.layers))
            .integer(qint32(layout.depth));
    writeSubimage(writer, image.subimage);
}

// May leave answer partly filled when it returns false; readAnswer() then discards it.
bool readTold(Reader &reader, DecodeAnswer &answer)
{
    ImagePreview &image = answer.image;
    const std::optional<QByteArray> format = reader.bytes(FormatBytesLimit);
    const std::optional<qint32> width = reader.integer<qint32>();
    const std::optional<qint32> height = reader.integer<qint32>();
    if (!format || !width || !height)
        return false;
    const std::optional<QString> problem = reader.text(ProblemBytesLimit);
    const std::optional<qint32> readError = reader.integer<qint32>();
    const std::optional<qint32> bits = reader.integer<qint32>();
    if (!problem || !readError || !bits || *bits < 0 || *bits > 128)
        return false;
    for (QString *words : {&image.alpha, &image.compression, &image.pixelFormat}) {
        const std::optional<QString> read = reader.text(WordsBytesLimit);
        if (!read)
            return false;
        *words = *read;
    }
    const std::optional<qint32> levels = reader.integer<qint32>();
    const std::optional<quint8> faces = reader.integer<quint8>();
    const std::optional<qint32> layers = reader.integer<qint32>();
    const std::optional<qint32> depth = reader.integer<qint32>();
    const std::optional<Subimage> subimage = readSubimage(reader);
    // Levels, layers and depth start at 1, while a mask of no faces at all is accepted.
    if (!levels || !faces || !layers || !depth || !subimage || *levels < 1 || *levels > LevelLimit
        || (*faces & ~AllFaces) != 0 || *layers < 1 || *layers > LayerLimit || *depth < 1
        || *depth > DepthLimit)
        return false;
    // A pair of -1 leaves size as it was, and a mixed pair such as 100 and -1 is refused.
    if (*width >= 0 && *height >= 0)
        image.size = QSize(*width, *height);
    else if (*width != -1 || *height != -1)
        return false;
    image.format = *format;
    image.problem = *problem;
    image.bitsPerPixel = *bits;
    image.layout = {*levels, *faces, *layers, *depth};
    image.subimage = *subimage;
    answer.readError = *readError;
    return true;
}

// The pixels, in the image's own format: the helper converts nothing.
bool readPixels(Reader &reader, QImage &image)
{
    const std::optional<qint32> format = reader.integer<qint32>();
    if (!format)
        return false;
    // Without pixels the format is the last field sent, so this is a complete answer and image
    // stays null.
    if (*format == QImage::Format_Invalid)
        return true;
    const std::optional<qint32> width = reader.integer<qint32>();
    const std::optional<qint32> height = reader.integer<qint32>();
    const std::optional<quint32> colours = reader.integer<quint32>();
    // The number must lie within QImage's formats before it is cast to one. Requiring a positive
    // height also keeps the division below from dividing by zero.
    if (!width || !height || !colours || *format < 0 || *format >= QImage::NImageFormats
        || *width <= 0 || *height <= 0)
        return false;
    const auto pixelFormat = QImage::Format(*format);
    const qint64 row = rowBytes(*width, pixelFormat);
    // Dividing the limit by the height avoids a product of row and height that might overflow. For
    // a format without a colour table, the only count accepted is 0.
    if (row <= 0 || row > ImageByteLimit / *height
        || *colours > quint32(isIndexed(pixelFormat) ? ColourLimit : 0))
        return false;
    QList<QRgb> table(qsizetype(*colours), 0);
    for (QRgb &colour : table) {
        const std::optional<quint32> value = reader.integer<quint32>();
        if (!value)
            return false;
        colour = *value;
    }
    image = QImage(*width, *height, pixelFormat);
    // The pixels arrive as one run of rows of exactly row bytes, so the new image must be laid out
    // the same way for the single read below.
    if (image.isNull() || image.bytesPerLine() != row)
        return false;
    // The table is brought to the full size of its format: a one-bit image sent with one colour
    // gets black as its second, and one sent with five keeps the first two.
    if (isIndexed(pixelFormat)) {
        // Every index has a colour, whatever the pixels hold.
        table.resize(pixelFormat == QImage::Format_Indexed8 ? 256 : 2, qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    // Reads straight into the image's memory; a stream that ends early gives false.
    return reader.raw(reinterpret_cast<char *>(image.bits()), image.sizeInBytes());
}

void writeSoundTold(Writer &writer, const AudioPreview &sound)
{
    // The frame count takes 8 bytes where the other numbers take 4; readSoundTold() must read the
    // same widths.
    writer.bytes(sound.codec.toUtf8().left(WordsBytesLimit))
            .integer(qint32(sound.sampleRate))
            .integer(qint32(sound.channels))
            .integer(qint64(sound.frames))
            .bytes(sound.problem.toUtf8().left(ProblemBytesLimit))
            .integer(qint32(sound.failure ? sound.failure->number : 0));
}

bool readSoundTold(Reader &reader, DecodeAnswer &answer)
{
    AudioPreview &sound = answer.sound;
    const std::optional<QString> codec = reader.text(WordsBytesLimit);
    const std::optional<qint32> rate = reader.integer<qint32>();
    const std::optional<qint32> channels = reader.integer<qint32>();
    const std::optional<qint64> frames = reader.integer<qint64>();
    const std::optional<QString> problem = reader.text(ProblemBytesLimit);
    const std::optional<qint32> readError = reader.integer<qint32>();
    // -1 is the only negative frame count let through. The rate and the channels are judged in
    // readSamples(), where samples depend on them.
    if (!codec || !rate || !channels || !frames || !problem || !readError || *frames < -1)
        return false;
    sound.codec = *codec;
    sound.sampleRate = *rate;
    sound.channels = *channels;
    sound.frames = *frames;
    sound.problem = *problem;
    answer.readError = *readError;
    return true;
}

// The samples and the waveform: whole frames of a sound that can be played, within the limits
// of the audio view.
bool readSamples(Reader &reader, AudioPreview &sound)
{
    // Needs the channels and rate that readSoundTold() stored, so it must run after it.
    const std::optional<QByteArray> pcm = reader.bytes(AudioPcmLimit);
    const std::optional<quint32> peaks = reader.integer<quint32>();
    if (!pcm || !peaks || *peaks > quint32(WaveformPeaks))
        return false;
    // Samples are 2 bytes each, so a stereo frame is 4 bytes and 4098 bytes would be refused.
    // Testing channels first keeps the remainder from dividing by zero. Without samples none of
    // this is asked, as a sound that cannot be played comes with a problem text instead.
    if (!pcm->isEmpty()
        && (sound.channels < 1 || sound.channels > AudioChannelLimit || sound.sampleRate < 1
            || pcm->size() % (2 * sound.channels) != 0))
        return false;
    sound.pcm = *pcm;
    // The count was held to WaveformPeaks above, which bounds this allocation.
    sound.waveform.resize(qsizetype(*peaks));
    for (WaveformPeak &peak : sound.waveform) {
        const std::optional<qint16> low = reader.integer<qint16>();
        const std::optional<qint16> high = reader.integer<qint16>();
        if (!low || !high)
            return false;
        peak = {*low, *high};
    }
    return true;
}

bool writeAll(QIODevice &device, const char *data, qint64 size)
{
    // A device may take only part of the data, so the rest is offered again. Taking 0 bytes counts
    // as failure, as the loop might otherwise never end.
    while (size > 0) {
        const qint64 put = device.write(data, size);
        if (put <= 0)
            return false;
        data += put;
        size -= put;
    }
    return true;
}

bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    return writeAll(device, bytes.constData(), bytes.size());
}

} // namespace

QByteArray encodeRequest(const DecodeRequest &request)
{
    Writer writer;
    // The mark has a fixed size and so goes without a length. With the kind, the range and the
    // subimage it makes 4 + 1 + 16 + 12 = 33 bytes, followed by the name with its length.
    writer.raw(RequestMark, sizeof RequestMark)
            .integer(quint8(request.kind))
            .integer(qint64(request.range.offset))
            .integer(qint64(request.range.size));
    writeSubimage(writer, request.subimage);
    writer.bytes(request.entryName.toUtf8().left(NameBytesLimit));
    return writer.written();
}

std::optional<DecodeRequest> readRequest(QIODevice &device)
{
    Reader reader(device);
    char mark[sizeof RequestMark];
    // The mark is checked before anything else is read, so a stream of another form stops here. It
    // has no terminating zero, hence std::equal and not a string comparison.
    if (!reader.raw(mark, sizeof mark) || !std::equal(mark, mark + sizeof mark, RequestMark))
        return std::nullopt;
    const std::optional<quint8> kind = reader.integer<quint8>();
    const std::optional<qint64> offset = reader.integer<qint64>();
    const std::optional<qint64> size = reader.integer<qint64>();
    const std::optional<Subimage> subimage = readSubimage(reader);
    // The byte is compared with the known kinds before it is cast, so the request returned holds
    // one of the two.
    if (!kind || !offset || !size || !subimage
        || (*kind != quint8(DecodeRequest::Kind::Image) && *kind != quint8(DecodeRequest::Kind::Sound)))
        return std::nullopt;
    const std::optional<QString> name = reader.text(NameBytesLimit);
    if (!name)
        return std::nullopt;
    // The values follow the struct's order, where the name precedes the subimage; in the stream it
    // is the other way round.
    return DecodeRequest{DecodeRequest::Kind(*kind), {*offset, *size}, *name, *subimage};
}

// Sends the same description as writeImage() but no pixels; writeImage() repeats it, so that its
// answer is complete by itself.
bool writeRecognised(QIODevice &device, const ImagePreview &image)
{
    Writer writer;
    writer.integer(quint8(DecodeAnswer::Kind::Recognised));
    writeTold(writer, image);
    return writeAll(device, writer.written());
}

bool writeImage(QIODevice &device, const ImagePreview &image)
{
    Writer writer;
    writer.integer(quint8(DecodeAnswer::Kind::Image));
    writeTold(writer, image);
    const QImage &pixels = image.image;
    if (pixels.isNull())
        return writeAll(device, writer.integer(qint32(QImage::Format_Invalid)).written());
    // Cut to the count that readPixels() accepts; an image that is not indexed sends a count of 0.
    const QList<QRgb> table = isIndexed(pixels.format()) ? pixels.colorTable().mid(0, ColourLimit)
                                                          : QList<QRgb>();
    writer.integer(qint32(pixels.format()))
            .integer(qint32(pixels.width()))
            .integer(qint32(pixels.height()))
            .integer(quint32(table.size()));
    for (QRgb colour : table)
        writer.integer(quint32(colour));
    // The description goes out first, and the pixels then straight from the image, which spares a
    // copy of them in the writer.
    if (!writeAll(device, writer.written()))
        return false;
    // An image may have longer rows than the protocol's, for instance when it was built over
    // memory with its own stride. Its rows are then sent one by one without the surplus, since the
    // reader expects exactly row bytes each.
    const qint64 row = rowBytes(pixels.width(), pixels.format());
    if (pixels.bytesPerLine() == row)
        return writeAll(device, reinterpret_cast<const char *>(pixels.constBits()), pixels.sizeInBytes());
    for (int y = 0; y < pixels.height(); ++y) {
        if (!writeAll(device, reinterpret_cast<const char *>(pixels.constScanLine(y)), row))
            return false;
    }
    return true;
}

bool writeNotAnImage(QIODevice &device)
{
    // The temporary writer lives until the whole statement is done, so the reference from
    // written() holds during writeAll().
    return writeAll(device, Writer().integer(quint8(DecodeAnswer::Kind::NotAnImage)).written());
}

bool writeRecognisedSound(QIODevice &device, const AudioPreview &sound)
{
    Writer writer;
    writer.integer(quint8(DecodeAnswer::Kind::RecognisedSound));
    writeSoundTold(writer, sound);
    return writeAll(device, writer.written());
}

bool writeSound(QIODevice &device, const AudioPreview &sound)
{
    Writer writer;
    writer.integer(quint8(DecodeAnswer::Kind::Sound));
    writeSoundTold(writer, sound);
    // The samples, which may take 128 MiB, as they are.
    writer.integer(quint32(sound.pcm.size()));
    // The length just written and these samples together form what Reader::bytes() takes; the
    // samples are not copied into the writer.
    if (!writeAll(device, writer.written()) || !writeAll(device, sound.pcm))
        return false;
    // A second writer, because the peaks come after the samples, which have already gone to the
    // device. Each peak takes 4 bytes, low before high.
    Writer peaks;
    peaks.integer(quint32(sound.waveform.size()));
    for (const WaveformPeak &peak : sound.waveform)
        peaks.integer(qint16(peak.low)).integer(qint16(peak.high));
    return writeAll(device, peaks.written());
}

bool writeNotASound(QIODevice &device)
{
    return writeAll(device, Writer().integer(quint8(DecodeAnswer::Kind::NotASound)).written());
}

std::optional<DecodeAnswer> readAnswer(QIODevice &device, bool *ended)
{
    Reader reader(device);
    const std::optional<quint8> kind = reader.integer<quint8>();
    // Only a missing first byte counts as the end. An answer that breaks off later also returns
    // nothing, but with ended false.
    if (ended)
        *ended = !kind;
    if (!kind)
        return std::nullopt;
    DecodeAnswer answer;
    // The byte may be of no named kind; such a value matches no case below.
    answer.kind = DecodeAnswer::Kind(*kind);
    switch (answer.kind) {
    case DecodeAnswer::Kind::NotAnImage:
        return answer;
    case DecodeAnswer::Kind::Recognised:
        if (!readTold(reader, answer))
            return std::nullopt;
        return answer;
    case DecodeAnswer::Kind::Image:
        // The description must be read first, as it comes first in the stream; if it fails, the
        // pixels are not tried.
        if (!readTold(reader, answer) || !readPixels(reader, answer.image.image))
            return std::nullopt;
        return answer;
    case DecodeAnswer::Kind::NotASound:
        return answer;
    case DecodeAnswer::Kind::RecognisedSound:
        if (!readSoundTold(reader, answer))
            return std::nullopt;
        return answer;
    case DecodeAnswer::Kind::Sound:
        // The order matters twice: the samples follow the description, and are checked against its
        // channels and rate.
        if (!readSoundTold(reader, answer) || !readSamples(reader, answer.sound))
            return std::nullopt;
        return answer;
    }
    // Reached by a kind outside the enum, such as 0 or 7. How long such an answer would be is
    // unknown, so nothing after it can be read.
    return std::nullopt;
}
