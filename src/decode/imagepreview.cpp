#include "decode/imagepreview.h"

#include "core/preview/boundedentrydevice.h"
#include "decode/stbimagereader.h"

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

bool qtReads(const QByteArray &format)
{
    return !format.isEmpty() && !allocatesAsTold(format)
            && QImageReader::supportedImageFormats().contains(format);
}

bool stbReads(const QByteArray &format)
{
    return format == "tga" || format == "psd" || format == "hdr";
}

// The most pixels a byte of those formats holds: a run of 128 in a packet of two bytes (TGA's
// and PSD's RLE of one 8-bit channel). Their readers, stb_image's and Qt's for TGA, take the
// bytes missing as zeros, or ask for each of them again, through all of the pixels: an entry
// of a few bytes would take as long as the largest image.
constexpr qint64 MostPixelsPerByte = 64;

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
readImagePreview(BoundedEntryDevice &entry, const QString &entryName,
                 const std::function<void(const ImagePreview &)> &recognised)
{
    ImagePreview preview;
    // What decoding a pixel takes, as the reader counts it.
    int decodeBytesPerPixel = 0;
    QImageReader qtReader;
    StbImageReader stbReader(entry);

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
        return true;
    };
    const auto stbTakes = [&](const QByteArray &format) {
        if (!stbReader.canRead())
            return false;
        preview.format = format;
        preview.size = stbReader.size();
        decodeBytesPerPixel = stbReader.decodeBytesPerPixel();
        return true;
    };
    // A reader that gave up at the stop, a failure or the limit is no reason to ask the next.
    const auto goesOn = [&entry] {
        return !entry.stopRequested() && !entry.failure() && !entry.limitReached();
    };

    // By the name's extension first, then by the bytes.
    const QByteArray extension = extensionOf(entryName);
    bool taken = qtReads(extension) && qtTakes(extension);
    bool byStb = false;
    if (!taken && goesOn() && stbReads(extension)) {
        // Of its formats only TGA has no signature: a TGA 1.0 is known by its name alone.
        const QByteArray signedFormat = stbReader.signedFormat();
        taken = byStb = stbTakes(signedFormat.isEmpty() ? QByteArray("tga") : signedFormat);
    }
    if (!taken && goesOn())
        taken = qtTakes({});
    if (!taken && goesOn()) {
        const QByteArray signedFormat = stbReader.signedFormat();
        taken = byStb = !signedFormat.isEmpty() && stbTakes(signedFormat);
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
    if (stbReads(preview.format) && pixels > entry.size() * MostPixelsPerByte) {
        preview.problem = u"The image cannot be read: the entry ends long before its pixels."_s;
        return preview;
    }
    if (recognised)
        recognised(preview);

    // Some of Qt's readers report success with no image.
    const bool read = byStb ? stbReader.read(&preview.image)
                            : qtReader.read(&preview.image) && !preview.image.isNull();
    if (entry.stopRequested())
        return std::nullopt;
    if (entry.failure())
        return unreadableImage(std::move(preview), *entry.failure());
    // stb_image reads on where the bytes stop coming, as if they were zeros.
    if (read && !entry.limitReached()) {
        if (!preview.size.isValid())
            preview.size = preview.image.size();
        return preview;
    }
    // A reader may leave part of an image behind.
    preview.image = QImage();
    preview.problem = entry.limitReached()
            ? tooLargeToRead()
            : u"The image cannot be read: %1."_s.arg(byStb ? stbReader.errorString()
                                                            : qtReader.errorString());
    return preview;
}
