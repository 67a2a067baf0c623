#include "window/preview/imagepreview.h"

#include "core/preview/boundedentrydevice.h"

#include <QImageReader>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QString tooLargeToRead()
{
    return u"The image is larger than %1 and is not shown."_s.arg(
            QLocale().formattedDataSize(ImageByteLimit, 0, QLocale::DataSizeIecFormat));
}

// For readers that cannot tell the size beforehand. The limit is the process's: it is set once,
// before the first reader here starts.
void limitAllocations()
{
    static const bool limited = [] {
        QImageReader::setAllocationLimit(int(ImageByteLimit >> 20));
        return true;
    }();
    Q_UNUSED(limited)
}

// Readers that take a length from the bytes and allocate that much before they read: a few
// bytes make them take gigabytes, the read limit notwithstanding. Apple's icons do.
bool allocatesAsTold(const QByteArray &format)
{
    return format == "icns";
}

} // namespace

ImagePreview unreadableImage(ImagePreview told, const Failure &failure)
{
    told.image = QImage();
    told.problem = u"The image cannot be read: %1"_s.arg(failure.description);
    told.failure = failure;
    return told;
}

std::optional<ImagePreview>
readImagePreview(BoundedEntryDevice &entry,
                 const std::function<void(const ImagePreview &)> &recognised)
{
    limitAllocations();
    if (!entry.seek(0))
        return std::nullopt;
    QImageReader reader(&entry);
    ImagePreview preview;
    if (reader.canRead()) {
        // The format first: a reader that fails to tell the size may forget it.
        preview.format = reader.format();
        if (allocatesAsTold(preview.format))
            return std::nullopt;
        preview.size = reader.size();
    }
    if (entry.stopRequested())
        return std::nullopt;
    if (entry.failure())
        return unreadableImage(std::move(preview), *entry.failure());
    if (entry.limitReached()) {
        // Some readers take the bytes only once they have read the whole image.
        preview.problem = tooLargeToRead();
        return preview;
    }
    if (preview.format.isEmpty())
        return std::nullopt;
    // Four bytes a pixel, as the reader's own limit counts them.
    const QSize size = preview.size;
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > ImageByteLimit) {
        preview.problem =
                u"The image is too large to show: its pixels would take more than %1 MiB."_s.arg(
                        ImageByteLimit >> 20);
        return preview;
    }
    if (recognised)
        recognised(preview);

    // Some readers report success with no image.
    const bool read = reader.read(&preview.image) && !preview.image.isNull();
    if (entry.stopRequested())
        return std::nullopt;
    if (entry.failure())
        return unreadableImage(std::move(preview), *entry.failure());
    if (read) {
        if (!preview.size.isValid())
            preview.size = preview.image.size();
        return preview;
    }
    // A reader may leave part of an image behind.
    preview.image = QImage();
    preview.problem = entry.limitReached()
            ? tooLargeToRead()
            : u"The image cannot be read: %1."_s.arg(reader.errorString());
    return preview;
}
