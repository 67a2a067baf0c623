#include "imagepreview.h"

#include <QImageReader>
#include <QIODevice>

using namespace Qt::StringLiterals;

std::optional<ImagePreview> readImagePreview(QIODevice &entry)
{
    if (!entry.seek(0))
        return std::nullopt;
    QImageReader reader(&entry);
    if (!reader.canRead())
        return std::nullopt;

    ImagePreview preview;
    // The format first: a reader that fails to tell the size may forget it.
    preview.format = reader.format();
    preview.size = reader.size();
    // Four bytes a pixel, as the reader's own limit counts them.
    if (preview.size.isValid() && qint64(preview.size.width()) * preview.size.height() * 4 > ImageByteLimit) {
        preview.problem = u"The image is too large to show: its pixels would take more than %1 MiB."_s
                                  .arg(ImageByteLimit >> 20);
        return preview;
    }
    // For readers that cannot tell the size beforehand.
    QImageReader::setAllocationLimit(int(ImageByteLimit >> 20));
    if (!reader.read(&preview.image))
        preview.problem = u"The image cannot be read: %1."_s.arg(reader.errorString());
    else if (!preview.size.isValid())
        preview.size = preview.image.size();
    return preview;
}
