#include "decode/imagepreview.h"

#include "core/preview/boundedentrydevice.h"
#include "decode/ddsreader.h"
#include "decode/stbimagereader.h"
#include "decode/tgareader.h"

#include <QBuffer>
#include <QImageReader>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QString tooLargeToRead()
{
    return u"The image is larger than %1 and is not shown."_s.arg(
            QLocale().formattedDataSize(ImageByteLimit, 0, QLocale::DataSizeIecFormat));
}

// Readers that take a length from the bytes and allocate that much before they read: a few
// bytes make them take gigabytes, the read limit notwithstanding. Apple's icons do.
bool allocatesAsTold(const QByteArray &format)
{
    return format == "icns";
}

// The extension of the file that an entry's name ends in, in lower case; empty where its last
// part has none.
QByteArray extensionOf(const QString &entryName)
{
    const qsizetype dot = entryName.lastIndexOf(u'.');
    if (dot < 0 || entryName.indexOf(u'\\', dot) >= 0 || entryName.indexOf(u'/', dot) >= 0)
        return {};
    return entryName.sliced(dot + 1).toLower().toLatin1();
}

// Qt's readers of the formats the tool reads itself are not asked: every TGA goes through
// TgaReader.
bool qtReads(const QByteArray &format)
{
    return !format.isEmpty() && !allocatesAsTold(format) && format != "tga"
            && QImageReader::supportedImageFormats().contains(format);
}

bool stbReads(const QByteArray &format)
{
    return format == "psd" || format == "hdr";
}

// The most pixels a byte of those formats holds: a run of 128 in a packet of two bytes (PSD's
// RLE of one 8-bit channel). stb_image's readers take the bytes missing as zeros through all
// of the pixels: an entry of a few bytes would take as long as the largest image.
constexpr qint64 MostPixelsPerByte = 64;

// The formats whose compression is the format's own.
QString compressionOf(const QByteArray &format)
{
    if (format == "png")
        return u"Deflate"_s;
    if (format == "jpeg" || format == "jpg")
        return u"JPEG (lossy)"_s;
    if (format == "gif")
        return u"LZW"_s;
    return {};
}

// The bits a pixel of image holds, padding left out.
int bitsOf(const QImage &image)
{
    const QPixelFormat format = image.pixelFormat();
    if (format.colorModel() != QPixelFormat::RGB)
        return format.bitsPerPixel();
    return format.redSize() + format.greenSize() + format.blueSize()
            + (image.hasAlphaChannel() ? format.alphaSize() : 0);
}

QString alphaOf(DdsFormat::Alpha alpha)
{
    switch (alpha) {
    case DdsFormat::Alpha::None:
        return u"no alpha"_s;
    case DdsFormat::Alpha::OneBit:
        return u"1-bit alpha"_s;
    case DdsFormat::Alpha::Premultiplied:
        return u"premultiplied alpha"_s;
    case DdsFormat::Alpha::Straight:
        break;
    }
    return u"alpha"_s;
}

// The decoding of one entry, step by step: a reader chosen for its bytes, what it told checked
// against the limits, the pixels read. Each step says whether the next one is to come; the
// preview holds what is known so far.
class ImageDecode
{
public:
    enum class Step { NoImage, Done, GoOn };

    ImageDecode(BoundedEntryDevice &entry, const Subimage &subimage)
        : m_entry(entry)
        , m_subimage(subimage)
        , m_stbReader(entry)
        , m_tgaReader(entry)
        , m_ddsReader(entry)
    {
        m_preview.subimage = subimage;
    }

    const ImagePreview &preview() const { return m_preview; }
    ImagePreview &&takePreview() { return std::move(m_preview); }

    // A reader that takes the bytes: by the name's extension first, then by the bytes.
    Step choose(const QString &entryName);
    // Whether what the reader told lets its pixels be read.
    Step check();
    // The pixels.
    Step read();

private:
    bool qtTakes(const QByteArray &format);
    bool stbTakes(const QByteArray &format);
    bool tgaTakes();
    bool ddsTakes();
    bool signedTakes();
    // A reader that gave up at the stop, a failure or the limit is no reason to ask the next.
    bool goesOn() const
    {
        return !m_entry.stopRequested() && !m_entry.failure() && !m_entry.limitReached();
    }
    // Where the device met the stop, a failure or the read limit: the step that ends there.
    std::optional<Step> endedByTheDevice();

    enum class Reader { None, Qt, Stb, Tga, Dds };

    BoundedEntryDevice &m_entry;
    Subimage m_subimage;
    ImagePreview m_preview;
    Reader m_reader = Reader::None;
    // What decoding a pixel takes, as the reader counts it.
    int m_decodeBytesPerPixel = 0;
    QImageReader m_qtReader;
    StbImageReader m_stbReader;
    TgaReader m_tgaReader;
    DdsReader m_ddsReader;
};

// Qt's reader of format, or, where that is empty, the one of Qt's that recognises the bytes.
bool ImageDecode::qtTakes(const QByteArray &format)
{
    if (!m_entry.seek(0))
        return false;
    m_qtReader.setDevice(&m_entry);
    m_qtReader.setFormat(format);
    m_qtReader.setAutoDetectImageFormat(format.isEmpty());
    if (!m_qtReader.canRead())
        return false;
    // The format first: a reader that fails to tell the size may forget it.
    m_preview.format = m_qtReader.format();
    m_preview.size = m_qtReader.size();
    // As the reader's own limit counts them.
    m_decodeBytesPerPixel = 4;
    m_reader = Reader::Qt;
    return true;
}

bool ImageDecode::stbTakes(const QByteArray &format)
{
    if (!m_stbReader.canRead())
        return false;
    m_preview.format = format;
    m_preview.size = m_stbReader.size();
    m_decodeBytesPerPixel = m_stbReader.decodeBytesPerPixel();
    m_reader = Reader::Stb;
    return true;
}

bool ImageDecode::tgaTakes()
{
    if (!m_tgaReader.canRead())
        return false;
    m_preview.format = "tga";
    m_preview.size = m_tgaReader.size();
    m_preview.bitsPerPixel = m_tgaReader.bitsPerPixel();
    m_preview.compression = m_tgaReader.isRle() ? u"RLE"_s : u"none"_s;
    m_preview.pixelFormat = m_tgaReader.kind();
    m_preview.problem = m_tgaReader.cutShort();
    m_decodeBytesPerPixel = 4;
    m_reader = Reader::Tga;
    return true;
}

// Taken by its signature alone: a header that cannot be shown is the problem of a DDS file.
bool ImageDecode::ddsTakes()
{
    if (!DdsReader::hasSignature(m_entry))
        return false;
    m_preview.format = "dds";
    m_reader = Reader::Dds;
    m_decodeBytesPerPixel = 4;
    if (!m_ddsReader.readHeader()) {
        m_preview.problem = m_ddsReader.problem();
        return true;
    }
    const DdsHeader &header = m_ddsReader.header();
    m_preview.layout = header.layout;
    m_preview.size = header.layout.holds(m_subimage) ? header.sizeAt(m_subimage.level) : header.size;
    m_preview.bitsPerPixel = header.format.bitsPerPixel;
    m_preview.alpha = alphaOf(header.format.alpha);
    const QString compression = header.format.compression();
    m_preview.compression = compression.isEmpty() ? u"none"_s : compression;
    m_preview.pixelFormat = header.format.name;
    return true;
}

// The formats known by a signature in their bytes, and TGA 2.0 by its footer.
bool ImageDecode::signedTakes()
{
    if (ddsTakes())
        return true;
    const QByteArray signedFormat = m_stbReader.signedFormat();
    if (!signedFormat.isEmpty())
        return stbTakes(signedFormat);
    return TgaReader::hasFooter(m_entry) && tgaTakes();
}

std::optional<ImageDecode::Step> ImageDecode::endedByTheDevice()
{
    if (m_entry.stopRequested())
        return Step::NoImage;
    if (m_entry.failure()) {
        m_preview = unreadableImage(std::move(m_preview), *m_entry.failure());
        return Step::Done;
    }
    return std::nullopt;
}

ImageDecode::Step ImageDecode::choose(const QString &entryName)
{
    const QByteArray extension = extensionOf(entryName);
    bool taken = qtReads(extension) && qtTakes(extension);
    if (!taken && goesOn() && (extension == "tga" || extension == "dds" || stbReads(extension))) {
        // Of these formats only TGA 1.0 has no signature: it is known by its name alone.
        taken = signedTakes() || (goesOn() && extension == "tga" && tgaTakes());
    }
    // A signature before Qt's guesses: its ICO reader, for one, takes many a header of zeros.
    if (!taken && goesOn())
        taken = signedTakes();
    if (!taken && goesOn()) {
        taken = qtTakes({});
        // Qt's TGA reader only recognises: the tool's own reads every TGA.
        if (taken && m_preview.format == "tga") {
            m_preview = ImagePreview();
            m_preview.subimage = m_subimage;
            taken = tgaTakes();
        }
    }
    if (allocatesAsTold(m_preview.format))
        return Step::NoImage;
    if (const std::optional<Step> ended = endedByTheDevice())
        return *ended;
    if (m_entry.limitReached()) {
        // Some readers take the bytes only once they have read the whole image.
        m_preview.problem = tooLargeToRead();
        return Step::Done;
    }
    return taken ? Step::GoOn : Step::NoImage;
}

ImageDecode::Step ImageDecode::check()
{
    // Of two 31-bit numbers: no overflow.
    const qint64 pixels = m_preview.size.isValid()
            ? qint64(m_preview.size.width()) * m_preview.size.height()
            : 0;
    if (pixels > ImageByteLimit / m_decodeBytesPerPixel) {
        m_preview.problem =
                u"The image is too large to show: its pixels would take more than %1 MiB."_s.arg(
                        ImageByteLimit >> 20);
        return Step::Done;
    }
    if (m_reader == Reader::Stb && pixels > m_entry.size() * MostPixelsPerByte) {
        m_preview.problem = u"The image cannot be read: the entry ends long before its pixels."_s;
        return Step::Done;
    }
    if (!m_preview.problem.isEmpty())
        return Step::Done;
    if (!m_preview.layout.holds(m_subimage)) {
        m_preview.problem = u"The image holds no level %1, face %2, layer %3."_s.arg(m_subimage.level)
                                    .arg(m_subimage.face)
                                    .arg(m_subimage.layer);
        return Step::Done;
    }
    return Step::GoOn;
}

ImageDecode::Step ImageDecode::read()
{
    bool read = false;
    QString problem;
    switch (m_reader) {
    case Reader::Qt:
        // Some of Qt's readers report success with no image.
        read = m_qtReader.read(&m_preview.image) && !m_preview.image.isNull();
        problem = u"The image cannot be read: %1."_s.arg(m_qtReader.errorString());
        break;
    case Reader::Stb:
        read = m_stbReader.read(&m_preview.image);
        problem = u"The image cannot be read: %1."_s.arg(m_stbReader.errorString());
        break;
    case Reader::Tga:
        read = m_tgaReader.read(&m_preview.image);
        problem = m_tgaReader.problem();
        m_preview.alpha = m_tgaReader.alpha();
        break;
    case Reader::Dds:
        read = m_ddsReader.read(m_subimage, &m_preview.image);
        problem = m_ddsReader.problem();
        break;
    case Reader::None:
        Q_UNREACHABLE();
    }
    if (const std::optional<Step> ended = endedByTheDevice())
        return *ended;
    // stb_image reads on where the bytes stop coming, as if they were zeros.
    if (read && !m_entry.limitReached()) {
        if (!m_preview.size.isValid())
            m_preview.size = m_preview.image.size();
        if (m_reader == Reader::Qt || m_reader == Reader::Stb) {
            m_preview.bitsPerPixel = bitsOf(m_preview.image);
            m_preview.alpha = m_preview.image.hasAlphaChannel() ? u"alpha"_s : u"no alpha"_s;
            m_preview.compression = compressionOf(m_preview.format);
        }
        return Step::Done;
    }
    // A reader may leave part of an image behind.
    m_preview.image = QImage();
    m_preview.problem = m_entry.limitReached() ? tooLargeToRead() : problem;
    return Step::Done;
}

} // namespace

void prepareImageReaders()
{
    // For readers that cannot tell the size beforehand.
    QImageReader::setAllocationLimit(int(ImageByteLimit >> 20));
    // A reader of a format, asked what it supports, loads the plugin that reads it and reads
    // nothing.
    QBuffer nothing;
    nothing.open(QIODevice::ReadOnly);
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        QImageReader(&nothing, format).supportsOption(QImageIOHandler::Size);
}

ImagePreview unreadableImage(ImagePreview told, const Failure &failure)
{
    told.image = QImage();
    told.problem = u"The image cannot be read: %1"_s.arg(failure.description);
    told.failure = failure;
    return told;
}

std::optional<ImagePreview>
readImagePreview(BoundedEntryDevice &entry, const QString &entryName, const Subimage &subimage,
                 const std::function<void(const ImagePreview &)> &recognised)
{
    using Step = ImageDecode::Step;
    ImageDecode decode(entry, subimage);
    Step step = decode.choose(entryName);
    if (step == Step::GoOn)
        step = decode.check();
    if (step == Step::GoOn) {
        if (recognised)
            recognised(decode.preview());
        step = decode.read();
    }
    if (step == Step::NoImage)
        return std::nullopt;
    return decode.takePreview();
}
