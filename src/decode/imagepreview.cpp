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
    ImagePreview preview;
    preview.subimage = subimage;
    // What decoding a pixel takes, as the reader counts it.
    int decodeBytesPerPixel = 0;
    enum class Reader { None, Qt, Stb, Tga, Dds } reader = Reader::None;
    QImageReader qtReader;
    StbImageReader stbReader(entry);
    TgaReader tgaReader(entry);
    DdsReader ddsReader(entry);

    // Qt's reader of format, or, where that is empty, the one of Qt's that recognises the bytes.
    const auto qtTakes = [&](const QByteArray &format) {
        if (!entry.seek(0))
            return false;
        qtReader.setDevice(&entry);
        qtReader.setFormat(format);
        qtReader.setAutoDetectImageFormat(format.isEmpty());
        if (!qtReader.canRead())
            return false;
        // The format first: a reader that fails to tell the size may forget it.
        preview.format = qtReader.format();
        preview.size = qtReader.size();
        // As the reader's own limit counts them.
        decodeBytesPerPixel = 4;
        reader = Reader::Qt;
        return true;
    };
    const auto stbTakes = [&](const QByteArray &format) {
        if (!stbReader.canRead())
            return false;
        preview.format = format;
        preview.size = stbReader.size();
        decodeBytesPerPixel = stbReader.decodeBytesPerPixel();
        reader = Reader::Stb;
        return true;
    };
    const auto tgaTakes = [&] {
        if (!tgaReader.canRead())
            return false;
        preview.format = "tga";
        preview.size = tgaReader.size();
        preview.bitsPerPixel = tgaReader.bitsPerPixel();
        preview.compression = tgaReader.isRle() ? u"RLE"_s : u"none"_s;
        preview.pixelFormat = tgaReader.kind();
        preview.problem = tgaReader.cutShort();
        decodeBytesPerPixel = 4;
        reader = Reader::Tga;
        return true;
    };
    // Taken by its signature alone: a header that cannot be shown is the problem of a DDS file.
    const auto ddsTakes = [&] {
        if (!DdsReader::hasSignature(entry))
            return false;
        preview.format = "dds";
        reader = Reader::Dds;
        decodeBytesPerPixel = 4;
        if (!ddsReader.readHeader()) {
            preview.problem = ddsReader.problem();
            return true;
        }
        const DdsHeader &header = ddsReader.header();
        preview.layout = header.layout;
        preview.size = header.layout.holds(subimage) ? header.sizeAt(subimage.level) : header.size;
        preview.bitsPerPixel = header.format.bitsPerPixel;
        preview.alpha = alphaOf(header.format.alpha);
        const QString compression = header.format.compression();
        preview.compression = compression.isEmpty() ? u"none"_s : compression;
        preview.pixelFormat = header.format.name;
        return true;
    };
    // The formats known by a signature in their bytes, and TGA 2.0 by its footer.
    const auto signedTakes = [&] {
        if (ddsTakes())
            return true;
        const QByteArray signedFormat = stbReader.signedFormat();
        if (!signedFormat.isEmpty())
            return stbTakes(signedFormat);
        return TgaReader::hasFooter(entry) && tgaTakes();
    };
    // A reader that gave up at the stop, a failure or the limit is no reason to ask the next.
    const auto goesOn = [&entry] {
        return !entry.stopRequested() && !entry.failure() && !entry.limitReached();
    };

    // By the name's extension first, then by the bytes.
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
        if (taken && preview.format == "tga") {
            preview = ImagePreview();
            preview.subimage = subimage;
            taken = tgaTakes();
        }
    }
    if (allocatesAsTold(preview.format))
        return std::nullopt;

    if (entry.stopRequested())
        return std::nullopt;
    if (entry.failure())
        return unreadableImage(std::move(preview), *entry.failure());
    if (entry.limitReached()) {
        // Some readers take the bytes only once they have read the whole image.
        preview.problem = tooLargeToRead();
        return preview;
    }
    if (!taken)
        return std::nullopt;
    // Of two 31-bit numbers: no overflow.
    const qint64 pixels = preview.size.isValid()
            ? qint64(preview.size.width()) * preview.size.height()
            : 0;
    if (pixels > ImageByteLimit / decodeBytesPerPixel) {
        preview.problem =
                u"The image is too large to show: its pixels would take more than %1 MiB."_s.arg(
                        ImageByteLimit >> 20);
        return preview;
    }
    if (reader == Reader::Stb && pixels > entry.size() * MostPixelsPerByte) {
        preview.problem = u"The image cannot be read: the entry ends long before its pixels."_s;
        return preview;
    }
    if (!preview.problem.isEmpty())
        return preview;
    if (!preview.layout.holds(subimage)) {
        preview.problem = u"The image holds no level %1, face %2, layer %3."_s.arg(subimage.level)
                                  .arg(subimage.face)
                                  .arg(subimage.layer);
        return preview;
    }
    if (recognised)
        recognised(preview);

    bool read = false;
    QString problem;
    switch (reader) {
    case Reader::Qt:
        // Some of Qt's readers report success with no image.
        read = qtReader.read(&preview.image) && !preview.image.isNull();
        problem = u"The image cannot be read: %1."_s.arg(qtReader.errorString());
        break;
    case Reader::Stb:
        read = stbReader.read(&preview.image);
        problem = u"The image cannot be read: %1."_s.arg(stbReader.errorString());
        break;
    case Reader::Tga:
        read = tgaReader.read(&preview.image);
        problem = tgaReader.problem();
        preview.alpha = tgaReader.alpha();
        break;
    case Reader::Dds:
        read = ddsReader.read(subimage, &preview.image);
        problem = ddsReader.problem();
        break;
    case Reader::None:
        Q_UNREACHABLE();
    }
    if (entry.stopRequested())
        return std::nullopt;
    if (entry.failure())
        return unreadableImage(std::move(preview), *entry.failure());
    // stb_image reads on where the bytes stop coming, as if they were zeros.
    if (read && !entry.limitReached()) {
        if (!preview.size.isValid())
            preview.size = preview.image.size();
        if (reader == Reader::Qt || reader == Reader::Stb) {
            preview.bitsPerPixel = bitsOf(preview.image);
            preview.alpha = preview.image.hasAlphaChannel() ? u"alpha"_s : u"no alpha"_s;
            preview.compression = compressionOf(preview.format);
        }
        return preview;
    }
    // A reader may leave part of an image behind.
    preview.image = QImage();
    preview.problem = entry.limitReached() ? tooLargeToRead() : problem;
    return preview;
}
