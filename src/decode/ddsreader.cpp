/*
 * Turns the images of a DDS file into 8-bit QImages. readHeader() parses the headers and measures
 * the device against what they promise; read() depends on the header it stores, so it may run only
 * once readHeader() has returned true. read() then seeks to one subimage and takes it one row of
 * pixels, or of 4 by 4 blocks, at a time. decodeRow() or decodeBlock() turns those bytes into red,
 * green, blue and alpha, and put() applies the format's alpha rules to each pixel as it enters the
 * image. Failures leave their text in m_problem.
 */
#include "decode/ddsreader.h"

#include "decode/bcblocks.h"

#include <QIODevice>
#include <QLocale>
#include <QtEndian>

#include <squish.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using Kind = DdsFormat::Kind;

// Rebuilds the value from its bit fields: 0x3C00 has exponent 15 and mantissa 0, so it gives 1024
// * 2^(15 - 25) = 1.
float halfToFloat(quint16 half)
{
    const int sign = half >> 15;
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value;
    // Subnormal numbers lack the implied leading bit, so the mantissa counts steps of 2^-24; a
    // mantissa of 0 gives zero.
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? std::numeric_limits<float>::quiet_NaN()
                         : std::numeric_limits<float>::infinity();
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return sign ? -value : value;
}

// An unsigned float of Direct3D's packed formats: 5 bits of exponent, mantissaBits of mantissa.
float smallFloat(quint32 bits, int mantissaBits)
{
    // With 6 bits of mantissa, 0x3C0 splits into exponent 15 and mantissa 0 and gives 64 * 2^(15 -
    // 15 - 6) = 1. There is no sign bit.
    const int exponent = int(bits >> mantissaBits) & 0x1F;
    const int mantissa = int(bits & ((1u << mantissaBits) - 1));
    // Subnormals share the scale of exponent 1, hence -14 and not -15.
    if (exponent == 0)
        return std::ldexp(float(mantissa), -14 - mantissaBits);
    if (exponent == 31)
        return mantissa ? std::numeric_limits<float>::quiet_NaN()
                        : std::numeric_limits<float>::infinity();
    return std::ldexp(float(mantissa | (1 << mantissaBits)), exponent - 15 - mantissaBits);
}

// A value of 0 to 1 as 8 bits; below 0 and NaN as 0, above 1 as 255.
quint8 to8(float value)
{
    // Written as a negation because a comparison with NaN is false: NaN leaves here and never
    // reaches lround().
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return 255;
    // Rounds to the nearest step: 0.5 becomes 127.5 and so 128.
    return quint8(std::lround(value * 255));
}

// A value of bits taken from a mask's run, as 8 bits.
struct MaskChannel
{
    // Must stay declared before largest, which is computed from it: members are initialised in
    // order of declaration.
    int shift = 0;
    quint32 largest = 0;  // 0: no such channel

    // A mask of 0xF800 gives shift 11 and largest 31. An empty mask keeps shift at 0, since
    // countr_zero(0) is 32 and shifting 32 bits that far is undefined.
    explicit MaskChannel(quint32 mask)
        : shift(mask ? std::countr_zero(mask) : 0)
        , largest(mask >> shift)
    {
    }
    // Call only where largest is not 0, as it is the divisor.
    quint8 of(quint32 pixel) const
    {
        // 64 bits wide, because a mask of many bits times 255 would overflow 32. Adding half of
        // largest rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132.
        const quint64 value = (pixel >> shift) & largest;
        return quint8((value * 255 + largest / 2) / largest);
    }
};

// All three formats keep red, green, blue and alpha as bytes in that order, which lets put() write
// by index on any machine. The choice must agree with how put() treats alpha.
QImage::Format imageFormatOf(DdsFormat::Alpha alpha)
{
    switch (alpha) {
    case DdsFormat::Alpha::None:
        return QImage::Format_RGBX8888;
    case DdsFormat::Alpha::Premultiplied:
        return QImage::Format_RGBA8888_Premultiplied;
    case DdsFormat::Alpha::Straight:
    case DdsFormat::Alpha::OneBit:
        break;
    }
    return QImage::Format_RGBA8888;
}

// Writes one pixel of 8-bit red, green, blue and alpha in the image's form.
void put(quint8 *pixel, quint8 red, quint8 green, quint8 blue, quint8 alpha, const DdsFormat &format)
{
    // Here the alpha byte carries red, so it is moved and the pixel made opaque. Done after the
    // switch, the premultiplied clamp would cut green and blue down to the red value.
    if (format.redInAlpha) {
        red = alpha;
        alpha = 255;
    }
    switch (format.alpha) {
    case DdsFormat::Alpha::None:
        // Format_RGBX8888 requires its fourth byte to be 255.
        alpha = 255;
        break;
    case DdsFormat::Alpha::Premultiplied:
        // What was stored premultiplied can hold no colour brighter than its alpha.
        red = std::min(red, alpha);
        green = std::min(green, alpha);
        blue = std::min(blue, alpha);
        break;
    case DdsFormat::Alpha::Straight:
    case DdsFormat::Alpha::OneBit:
        break;
    }
    pixel[0] = red;
    pixel[1] = green;
    pixel[2] = blue;
    pixel[3] = alpha;
}

// The 16 pixels of a block of one of the block formats, as 8-bit RGBA.
void decodeBlock(const DdsFormat &format, const quint8 *block, quint8 *rgba)
{
    // rgba needs room for 64 bytes: 16 pixels of 4, row after row from the top left.
    switch (format.kind) {
    case Kind::Bc1:
        squish::Decompress(rgba, block, squish::kDxt1);
        return;
    case Kind::Bc2:
        squish::Decompress(rgba, block, squish::kDxt3);
        return;
    case Kind::Bc3:
        squish::Decompress(rgba, block, squish::kDxt5);
        return;
    case Kind::Bc4:
    case Kind::Bc5: {
        // A BC4 block is a BC3 block's alpha, which libsquish decodes; BC5 is two of them.
        quint8 asBc3[16] = {};
        // The colour half of asBc3 stays zero, and the colours decoded from it are dropped: only
        // the alpha byte of each decoded pixel is used.
        quint8 decoded[64];
        for (int channel = 0; channel < (format.kind == Kind::Bc5 ? 2 : 1); ++channel) {
            // BC5 keeps red in its first 8 bytes and green in the next 8, so channel serves both
            // as the block offset and as the byte to fill.
            std::memcpy(asBc3, block + 8 * channel, 8);
            squish::Decompress(decoded, asBc3, squish::kDxt5);
            for (int pixel = 0; pixel < 16; ++pixel)
                rgba[pixel * 4 + channel] = decoded[pixel * 4 + 3];
        }
        // So far only red, or red and green, has been written; this fills the other bytes.
        for (int pixel = 0; pixel < 16; ++pixel) {
            quint8 *out = rgba + pixel * 4;
            if (format.kind == Kind::Bc4)
                out[1] = out[2] = out[0];
            else
                out[2] = 0;
            out[3] = 255;
        }
        return;
    }
    case Kind::Bc6hUnsigned:
    case Kind::Bc6hSigned: {
        // Three halves for each of 16 pixels, without alpha, so the source advances by 3 where
        // rgba advances by 4.
        quint16 halves[48];
        decodeBc6hBlock(block, format.kind == Kind::Bc6hSigned, halves);
        for (int pixel = 0; pixel < 16; ++pixel) {
            for (int channel = 0; channel < 3; ++channel)
                rgba[pixel * 4 + channel] = to8(halfToFloat(halves[pixel * 3 + channel]));
            rgba[pixel * 4 + 3] = 255;
        }
        return;
    }
    case Kind::Bc7:
        decodeBc7Block(block, rgba);
        return;
    // read() sends only block compressed kinds here, and the others to decodeRow(). A new kind
    // needs a case in the function that isBlockCompressed() leads to.
    default:
        Q_UNREACHABLE();
    }
}

// The value of a channel of the Channels formats, of 0 to 1 where it is in range.
float channelValue(const DdsFormat &format, const char *data)
{
    // Channels are either 16 bits or treated as 32. Floats are returned unclamped; to8() limits
    // them afterwards.
    if (format.channelBits == 16) {
        const quint16 bits = qFromLittleEndian<quint16>(data);
        return format.channelType == DdsFormat::ChannelType::Float ? halfToFloat(bits)
                                                                   : bits / 65535.0f;
    }
    const quint32 bits = qFromLittleEndian<quint32>(data);
    if (format.channelType == DdsFormat::ChannelType::Float)
        return std::bit_cast<float>(bits);
    // Divided as double, since a float cannot hold 4294967295 exactly.
    return float(bits / 4294967295.0);
}

// One row of pixels of the formats that are not block compressed.
void decodeRow(const DdsFormat &format, const char *data, int width, quint8 *out)
{
    const int pixelBytes = format.bitsPerPixel / 8;
    switch (format.kind) {
    case Kind::Masks: {
        const MaskChannel red(format.masks[0]);
        const MaskChannel green(format.masks[1]);
        const MaskChannel blue(format.masks[2]);
        const MaskChannel alpha(format.masks[3]);
        for (int x = 0; x < width; ++x) {
            quint32 pixel = 0;
            // Assembles the pixel low byte first, whatever its size: bytes 0x00 0xF8 give 0xF800.
            // The cast to quint8 keeps a negative char from spreading its sign over the higher
            // bits.
            for (int i = 0; i < pixelBytes; ++i)
                pixel |= quint32(quint8(data[x * pixelBytes + i])) << (8 * i);
            // largest is tested before each call of of(), which divides by it. A missing colour
            // becomes 0 and a missing alpha 255.
            const quint8 r = red.largest ? red.of(pixel) : 0;
            const quint8 g = format.luminance ? r : green.largest ? green.of(pixel) : 0;
            const quint8 b = format.luminance ? r : blue.largest ? blue.of(pixel) : 0;
            put(out + 4 * x, r, g, b, alpha.largest ? alpha.of(pixel) : 255, format);
        }
        return;
    }
    case Kind::Channels: {
        const int channelBytes = format.channelBits / 8;
        const bool grey = format.channelOrder == u"R"_s;
        for (int x = 0; x < width; ++x) {
            // Channels that the format lacks keep these values: black, and opaque.
            quint8 rgba[4] = {0, 0, 0, 255};
            for (qsizetype i = 0; i < format.channelOrder.size(); ++i) {
                // Maps the stored position to the output byte: an order that starts with B puts
                // its first channel at index 2. A letter outside RGBA gives -1 and is skipped,
                // though its bytes still count in the offsets of later channels.
                const int channel = int(u"RGBA"_s.indexOf(format.channelOrder[i]));
                if (channel >= 0)
                    rgba[channel] = to8(channelValue(format, data + (x * pixelBytes + i * channelBytes)));
            }
            if (grey)
                rgba[1] = rgba[2] = rgba[0];
            put(out + 4 * x, rgba[0], rgba[1], rgba[2], rgba[3], format);
        }
        return;
    }
    case Kind::Rg11B10Float:
    case Kind::Rgb9E5:
        for (int x = 0; x < width; ++x) {
            const quint32 pixel = qFromLittleEndian<quint32>(data + 4 * x);
            float red, green, blue;
            if (format.kind == Kind::Rg11B10Float) {
                // Red and green take 11 bits each, with 6 of mantissa; blue has the 10 left, with
                // 5 of mantissa.
                red = smallFloat(pixel & 0x7FF, 6);
                green = smallFloat((pixel >> 11) & 0x7FF, 6);
                blue = smallFloat(pixel >> 22, 5);
            } else {
                // The three colours share the top 5 bits as exponent, with a bias of 15 and 9 bits
                // of mantissa without an implied bit. Exponent 16 and red 256 give 256 * 2^(16 -
                // 24) = 1.
                const int exponent = int(pixel >> 27) - 15 - 9;
                red = std::ldexp(float(pixel & 0x1FF), exponent);
                green = std::ldexp(float((pixel >> 9) & 0x1FF), exponent);
                blue = std::ldexp(float((pixel >> 18) & 0x1FF), exponent);
            }
            put(out + 4 * x, to8(red), to8(green), to8(blue), 255, format);
        }
        return;
    default:
        Q_UNREACHABLE();
    }
}

} // namespace

// Keeps a reference, so the device must outlive the reader; nothing is read yet.
DdsReader::DdsReader(QIODevice &device)
    : m_device(device)
{
}

bool DdsReader::hasSignature(QIODevice &device)
{
    // peek() leaves the bytes unread, so the position is still 0 afterwards.
    return device.seek(0) && hasDdsSignature(device.peek(4));
}

bool DdsReader::readHeader()
{
    if (!m_device.seek(0)) {
        m_problem = m_device.errorString();
        return false;
    }
    std::variant<DdsHeader, QString> read = readDdsHeader(m_device.read(DdsHeader::Dx10HeaderBytes));
    if (const QString *problem = std::get_if<QString>(&read)) {
        m_problem = *problem;
        return false;
    }
    const DdsHeader &header = std::get<DdsHeader>(read);
    const qint64 needed = header.dataBytes(std::numeric_limits<qint64>::max());
    const qint64 held = m_device.size();
    // Subtracts rather than adding dataOffset to needed, which could overflow for a huge needed.
    // With 1000 bytes held and data at 128, up to 872 bytes of images fit.
    if (needed > held - header.dataOffset) {
        const QLocale locale;
        m_problem = u"The DDS file is cut short: its header tells of %1, which take %2 bytes "
                    "after its %3 bytes of headers, but the entry holds %4 bytes in all."_s
                            .arg(header.describe(), locale.toString(needed),
                                 locale.toString(header.dataOffset), locale.toString(held));
        return false;
    }
    // Stored last, after the size check, so that a first call that fails leaves no header behind.
    m_header = header;
    return true;
}

// Decodes into a local image and hands it over at the end, so a failure leaves *image untouched.
bool DdsReader::read(const Subimage &subimage, QImage *image)
{
    const DdsHeader &header = *m_header;
    const DdsFormat &format = header.format;
    const QSize size = header.sizeAt(subimage.level);
    QImage decoded(size, imageFormatOf(format.alpha));
    if (decoded.isNull()) {
        m_problem = u"There is not enough memory for its pixels."_s;
        return false;
    }
    if (!m_device.seek(header.offsetOf(subimage))) {
        m_problem = m_device.errorString();
        return false;
    }
    // A row of pixels, or of blocks, at a time.
    const bool blocks = format.isBlockCompressed();
    // A block covers four rows of pixels, so top advances by 4 and each read brings a whole row of
    // blocks.
    const int rowHeight = blocks ? 4 : 1;
    const qint64 rowBytes = blocks ? format.surfaceBytes(size.width(), 4)
                                   : format.surfaceBytes(size.width(), 1);
    // One buffer serves all rows; it needs no clearing because a read that does not fill it ends
    // the method.
    QByteArray row(rowBytes, Qt::Uninitialized);
    for (int top = 0; top < size.height(); top += rowHeight) {
        // Rows follow one another without gaps, so the one seek above is enough. A short read
        // counts as failure and is not continued.
        if (m_device.read(row.data(), rowBytes) != rowBytes) {
            m_problem = u"The entry could not be read to the end of the image."_s;
            return false;
        }
        if (!blocks) {
            decodeRow(format, row.constData(), size.width(), decoded.scanLine(top));
            continue;
        }
        quint8 pixels[64];
        for (int left = 0; left < size.width(); left += 4) {
            decodeBlock(format, reinterpret_cast<const quint8 *>(row.constData()) + (left / 4) * format.blockBytes(), pixels);
            // Blocks may reach past the right and bottom edges, and the surplus is dropped: at a
            // width of 10 the third block starts at 8 and gives only its columns 0 and 1.
            for (int y = 0; y < 4 && top + y < size.height(); ++y) {
                quint8 *line = decoded.scanLine(top + y);
                for (int x = 0; x < 4 && left + x < size.width(); ++x) {
                    const quint8 *pixel = pixels + 4 * (4 * y + x);
                    put(line + 4 * (left + x), pixel[0], pixel[1], pixel[2], pixel[3], format);
                }
            }
        }
    }
    *image = std::move(decoded);
    return true;
}
