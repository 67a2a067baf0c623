/*
 * Recognises a TGA by the plausibility of its header and decodes it into a 32-bit QImage.
 * canRead() parses the header into members that the other methods compute from, so it must have
 * returned true before cutShort() or read() is called. read() first checks the entry's length,
 * then settles whether there is alpha, loads the colour map, unpacks the pixels through a buffered
 * source and at last fits the image's format to the alpha found. The methods share one device and
 * seek before they read, so none relies on where another left it.
 */
#include "decode/tgareader.h"

#include <QIODevice>
#include <QLocale>
#include <QtEndian>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The length is given because the text ends in a zero byte that belongs to the signature: 17
// characters and the zero make 18.
constexpr QByteArrayView Footer("TRUEVISION-XFILE.\0", 18);
constexpr qint64 HeaderBytes = 18;
constexpr qint64 FooterBytes = 26;
// The extension area of TGA 2.0 is 495 bytes; its attributes type is its last.
constexpr qint64 ExtensionBytes = 495;

bool isTrueColourDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// Widens 5 bits to 8 by repeating the top bits at the bottom, so that the full range is reached:
// 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
int expand5(int value)
{
    return value << 3 | value >> 2;
}

// The device's bytes from a position on, read in large pieces.
class ByteSource
{
public:
    explicit ByteSource(QIODevice &device)
        : m_device(device)
    {
    }

    // count bytes, or null where the device has fewer.
    const uchar *take(qint64 count)
    {
        // The pointer returned is good only until the next call, which may move or resize the
        // buffer. Bytes from m_next to m_end are read but not yet taken; what lies beyond m_end is
        // not data.
        if (m_end - m_next < count) {
            m_buffer.remove(0, m_next);
            m_end -= m_next;
            m_next = 0;
            // At least 64 KiB is asked for, so that small packets don't each cost a device read:
            // with 100 bytes left and 400 wanted, 65536 are requested, not 300. Getting fewer is
            // no failure as long as count is covered.
            const qint64 wanted = std::max<qint64>(count - m_end, 64 << 10);
            m_buffer.resize(m_end + wanted);
            const qint64 got = m_device.read(m_buffer.data() + m_end, wanted);
            // A failed read returns -1, which must not move the end backwards.
            m_end += std::max<qint64>(got, 0);
            if (m_end < count)
                return nullptr;
        }
        const uchar *bytes = reinterpret_cast<const uchar *>(m_buffer.constData()) + m_next;
        m_next += count;
        return bytes;
    }

private:
    QIODevice &m_device;
    QByteArray m_buffer;
    qint64 m_next = 0;
    qint64 m_end = 0;
};

} // namespace

TgaReader::TgaReader(QIODevice &device)
    : m_device(device)
{
}

bool TgaReader::hasFooter(QIODevice &device)
{
    // The size test keeps the header and the footer from overlapping and the seek from going
    // negative. The signature is the last 18 of the footer's 26 bytes.
    const qint64 size = device.size();
    return size >= HeaderBytes + FooterBytes && device.seek(size - Footer.size())
            && device.read(Footer.size()) == Footer;
}

QString TgaReader::kind() const
{
    // The low three bits give the kind with or without RLE: 9, 10 and 11 become 1, 2 and 3.
    switch (m_imageType & 7) {
    case 1:
        return u"colour-mapped"_s;
    case 2:
        return u"true colour"_s;
    default:
        return u"greyscale"_s;
    }
}

bool TgaReader::canRead()
{
    if (!m_device.seek(0))
        return false;
    const QByteArray header = m_device.read(HeaderBytes);
    if (header.size() < HeaderBytes)
        return false;
    // Read through quint8, as a plain char may be signed and would turn bytes above 127 negative.
    const auto byte = [&header](int at) { return int(quint8(header[at])); };
    const auto word = [&header](int at) { return int(qFromLittleEndian<quint16>(header.constData() + at)); };
    const int mapType = byte(1);
    m_imageType = byte(2);
    m_mapFirst = word(3);
    m_mapLength = word(5);
    m_mapEntryBits = byte(7);
    m_bitsPerPixel = byte(16);
    m_descriptor = byte(17);
    m_idLength = byte(0);
    m_size = QSize(word(12), word(14));
    // Without a signature at the start, impossible values are what tells other files apart: an
    // unknown map type, a side of 0 pixels, or either of the descriptor's top two bits set.
    if (mapType > 1 || m_size.isEmpty() || m_descriptor & 0xC0)
        return false;
    if (mapType == 1 && !isTrueColourDepth(m_mapEntryBits))
        return false;
    // A length left in the header without a map would otherwise shift dataStart() and make read()
    // skip pixels.
    if (mapType == 0)
        m_mapLength = 0;
    switch (m_imageType) {
    case 1:
    case 9:
        return mapType == 1 && m_mapLength > 0 && (m_bitsPerPixel == 8 || m_bitsPerPixel == 16);
    case 2:
    case 10:
        return isTrueColourDepth(m_bitsPerPixel);
    case 3:
    case 11:
        return m_bitsPerPixel == 8 || m_bitsPerPixel == 16;
    default:
        return false;
    }
}

QString TgaReader::cutShort() const
{
    const qint64 size = m_device.size();
    const qint64 pixels = qint64(m_size.width()) * m_size.height();
    // A packet of RLE gives at most 128 pixels, for a byte and a pixel's bytes: a header may
    // not have its pixels made in memory for an entry far too short to hold them.
    constexpr qint64 PixelsPerPacket = 128;
    // The least the entry must hold, in 64 bits as the sides go up to 65535. For 256 × 256 pixels
    // of 24 bits without ID or map, uncompressed: 18 + 65536 * 3 = 196626 bytes; with RLE: 512
    // packets of 4 bytes, 18 + 2048 = 2066. Passing with RLE doesn't prove the pixels complete;
    // read() finds that out.
    const qint64 needed = dataStart()
            + (isRle() ? (pixels + PixelsPerPacket - 1) / PixelsPerPacket * (1 + pixelBytes())
                       : pixels * pixelBytes());
    if (size >= needed)
        return {};
    if (isRle()) {
        return u"The TGA file is cut short: its header tells of %1, which even RLE-compressed "
               "take at least %2 bytes with its headers, but the entry holds %3."_s.arg(
                       told(), QLocale().toString(needed), QLocale().toString(size));
    }
    return u"The TGA file is cut short: its header tells of %1, which with its headers take %2 "
           "bytes, but the entry holds %3."_s.arg(told(), QLocale().toString(needed),
                                                 QLocale().toString(size));
}

qint64 TgaReader::dataStart() const
{
    // Map entries take whole bytes: one of 15 bits takes 2.
    return HeaderBytes + m_idLength + qint64(m_mapLength) * ((m_mapEntryBits + 7) / 8);
}

int TgaReader::pixelBytes() const
{
    return (m_bitsPerPixel + 7) / 8;
}

QString TgaReader::told() const
{
    return u"%1 × %2 pixels of %3 bits"_s.arg(m_size.width()).arg(m_size.height()).arg(m_bitsPerPixel);
}

bool TgaReader::read(QImage *image)
{
    // Before anything is allocated. On failure m_problem says why and image is left untouched.
    m_problem = cutShort();
    if (!m_problem.isEmpty())
        return false;
    const qint64 size = m_device.size();
    const QLocale locale;
    const bool mapped = (m_imageType & 7) == 1;
    const int mapEntryBytes = (m_mapEntryBits + 7) / 8;
    const int pixelBytes = this->pixelBytes();
    const qint64 pixels = qint64(m_size.width()) * m_size.height();

    // Whether the bits beside the colour are alpha: as the extension area of TGA 2.0 says, else
    // as the header's count of attribute bits says.
    const int storedBits = mapped ? m_mapEntryBits : m_bitsPerPixel;
    // In a colour-mapped image the map's entries carry the alpha, not the indexes. Depths of 15
    // and 24 have no bits for it.
    const bool hasAlphaBits = storedBits == 32 || storedBits == 16;
    // -1 means that no extension area told: 0 is a value the area itself can hold.
    int attributesType = -1;
    if (hasFooter(m_device) && m_device.seek(size - FooterBytes)) {
        const QByteArray footer = m_device.read(4);
        const qint64 extension = footer.size() == 4 ? qFromLittleEndian<quint32>(footer.constData()) : 0;
        // The offset comes from the file, so the whole area must fit between header and footer
        // before it is read. An offset of 0 fails this too.
        if (extension >= HeaderBytes && extension + ExtensionBytes <= size - FooterBytes
            && m_device.seek(extension)) {
            const QByteArray area = m_device.read(ExtensionBytes);
            if (area.size() == ExtensionBytes && qFromLittleEndian<quint16>(area.constData()) == ExtensionBytes)
                attributesType = quint8(area[ExtensionBytes - 1]);
        }
    }
    // The extension area overrules the header: with a type of 0 there is no alpha, even where the
    // descriptor counts 8 attribute bits.
    const bool alpha = hasAlphaBits
            && (attributesType >= 0 ? attributesType == 3 || attributesType == 4
                                    : (m_descriptor & 0x0F) > 0);
    const bool premultiplied = alpha && attributesType == 4;

    const auto colourOf = [](const uchar *bytes, int bits, bool grey) -> QRgb {
        if (grey)
            return bits == 16 ? qRgba(bytes[0], bytes[0], bytes[0], bytes[1])
                              : qRgb(bytes[0], bytes[0], bytes[0]);
        if (bits <= 16) {
            // Little-endian, with alpha in the top bit and then 5 bits each of red, green and
            // blue: bytes 00 FC make 0xFC00, an opaque pure red. At 15 bits that top bit is read
            // as well, but dropped later, as hasAlphaBits is false.
            const int value = bytes[0] | bytes[1] << 8;
            return qRgba(expand5((value >> 10) & 0x1F), expand5((value >> 5) & 0x1F),
                         expand5(value & 0x1F), value & 0x8000 ? 255 : 0);
        }
        // Stored as blue, green, red, then alpha.
        return qRgba(bytes[2], bytes[1], bytes[0], bits == 32 ? bytes[3] : 255);
    };

    if (!m_device.seek(HeaderBytes + m_idLength)) {
        m_problem = m_device.errorString();
        return false;
    }
    ByteSource source(m_device);
    std::vector<QRgb> map;
    if (mapped) {
        const uchar *entries = source.take(qint64(m_mapLength) * mapEntryBytes);
        if (!entries) {
            m_problem = u"The entry could not be read to the end of the image."_s;
            return false;
        }
        // Converted once here, so that each pixel later costs a lookup. The pointer into the
        // source is not used after this loop.
        for (int i = 0; i < m_mapLength; ++i)
            map.push_back(colourOf(entries + i * mapEntryBytes, m_mapEntryBits, false));
    } else if (m_mapLength > 0 && !source.take(qint64(m_mapLength) * mapEntryBytes)) {
        m_problem = u"The entry could not be read to the end of the image."_s;
        return false;
    }
    const auto pixelOf = [&](const uchar *bytes) -> QRgb {
        if (!mapped)
            return colourOf(bytes, m_bitsPerPixel, (m_imageType & 7) == 3);
        // Indexes count from m_mapFirst: with a first index of 16, pixel value 20 is entry 4. A
        // value outside the map gives opaque black, not a read out of bounds.
        const int index = (m_bitsPerPixel == 16 ? bytes[0] | bytes[1] << 8 : bytes[0]) - m_mapFirst;
        return index >= 0 && index < int(map.size()) ? map[index] : qRgb(0, 0, 0);
    };

    // Its pixels start uninitialised, so the image is handed out only once done has reached
    // pixels.
    QImage decoded(m_size, QImage::Format_ARGB32);
    if (decoded.isNull()) {
        m_problem = u"There is not enough memory for its pixels."_s;
        return false;
    }
    const int width = m_size.width();
    const int height = m_size.height();
    const bool fromTop = m_descriptor & 0x20;
    const bool fromRight = m_descriptor & 0x10;
    bool anyAlpha = false;
    qint64 done = 0;
    const auto store = [&](QRgb colour, qint64 count) {
        anyAlpha = anyAlpha || qAlpha(colour) != 0;
        for (; count > 0; --count, ++done) {
            const int row = int(done / width);
            const int column = int(done % width);
            auto *line = reinterpret_cast<QRgb *>(decoded.scanLine(fromTop ? row : height - 1 - row));
            line[fromRight ? width - 1 - column : column] = colour;
        }
    };
    while (done < pixels) {
        if (!isRle()) {
            // One row at a time, which bounds what the source has to buffer.
            const qint64 count = std::min<qint64>(width, pixels - done);
            const uchar *bytes = source.take(count * pixelBytes);
            if (!bytes)
                break;
            for (qint64 i = 0; i < count; ++i)
                store(pixelOf(bytes + i * pixelBytes), 1);
            continue;
        }
        const uchar *packet = source.take(1);
        if (!packet)
            break;
        // A run repeats one pixel; a raw packet holds its pixels. Either may cross rows.
        const qint64 count = std::min<qint64>((*packet & 0x7F) + 1, pixels - done);
        // The top bit marks a run, the low seven bits hold the count less one: 0x83 is one pixel
        // repeated 4 times, 0x03 is 4 pixels in full. The count is capped at the pixels left, so a
        // last packet that is too long can't write past the image.
        if (*packet & 0x80) {
            const uchar *bytes = source.take(pixelBytes);
            if (!bytes)
                break;
            store(pixelOf(bytes), count);
        } else {
            const uchar *bytes = source.take(count * pixelBytes);
            if (!bytes)
                break;
            for (qint64 i = 0; i < count; ++i)
                store(pixelOf(bytes + i * pixelBytes), 1);
        }
    }
    // Uncompressed pixels passed the length check, so falling short here means that the device
    // gave less than its size promised.
    if (done < pixels) {
        m_problem = isRle()
                ? u"The TGA file is cut short: the entry's %1 bytes end in its RLE-compressed "
                  "pixels, after %2 of its %3."_s.arg(locale.toString(size), locale.toString(done), told())
                : u"The entry could not be read to the end of the image."_s;
        return false;
    }

    // The alpha bits as they are, or none: the pixels made opaque, or premultiplied as stored,
    // where no colour can be brighter than its alpha.
    const auto retype = [&decoded](QImage::Format format) {
        for (int y = 0; y < decoded.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(decoded.scanLine(y));
            for (int x = 0; x < decoded.width(); ++x) {
                const QRgb pixel = line[x];
                const int a = qAlpha(pixel);
                line[x] = format == QImage::Format_RGB32
                        ? pixel | 0xFF000000
                        : qRgba(std::min(qRed(pixel), a), std::min(qGreen(pixel), a),
                                std::min(qBlue(pixel), a), a);
            }
        }
        // Only the label changes, as both formats are 32 bits wide. A conversion would multiply by
        // the alpha again.
        decoded.reinterpretAsFormat(format);
    };
    // All-zero alpha is tested before premultiplied: capping each colour at an alpha of 0 would
    // turn the whole picture black.
    if (!alpha) {
        m_alpha = hasAlphaBits && storedBits == 32 ? u"no alpha (its alpha bits are not in use)"_s
                                                   : u"no alpha"_s;
        retype(QImage::Format_RGB32);
    } else if (!anyAlpha) {
        // Writers of 16-bit files often leave the alpha bit clear throughout: a picture, not
        // a transparent nothing.
        m_alpha = u"no alpha (its alpha bits are all 0)"_s;
        retype(QImage::Format_RGB32);
    } else if (premultiplied) {
        m_alpha = u"premultiplied alpha"_s;
        retype(QImage::Format_ARGB32_Premultiplied);
    } else {
        // The pixels already are as Format_ARGB32 wants them, so no retype() is needed.
        m_alpha = u"alpha"_s;
    }
    *image = std::move(decoded);
    return true;
}
