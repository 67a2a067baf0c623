// Reads images as the portable zip's Qt reads them, for the zip's check: copied into the
// unpacked zip's folder and started there, it takes Qt's DLLs and the image format plugins from
// that folder alone, as veltrane.exe does. A DDS file, which no plugin reads, it reads as the
// preview does, as an entry of the whole file.
//   image_probe <image file>...
// Prints the formats there are readers for, then each file's name, format and size as read,
// and for a DDS the colour of its first pixel; exits 1 when a file cannot be read.
#include "core/preview/boundedentrydevice.h"
#include "core/preview/entrydevice.h"
#include "decode/imagepreview.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setLibraryPaths({QCoreApplication::applicationDirPath()});
    QTextStream out(stdout);
    QByteArrayList formats = QImageReader::supportedImageFormats();
    out << "formats: " << formats.join(' ') << '\n';
    int status = 0;
    for (const QString &path : app.arguments().mid(1)) {
        if (path.endsWith(QLatin1String(".dds"))) {
            auto entry = EntryDevice::openEntry(path, std::nullopt, QStringLiteral("0"),
                                                QString::number(QFileInfo(path).size()));
            std::optional<ImagePreview> preview;
            if (auto *opened = std::get_if<std::unique_ptr<EntryDevice>>(&entry)) {
                BoundedEntryDevice device(std::move(*opened), ImageReadLimit, {});
                preview = readImagePreview(device, path);
            }
            out << QFileInfo(path).fileName() << ": ";
            if (!preview || preview->image.isNull()) {
                out << "not read: " << (preview ? preview->problem : QStringLiteral("no image")) << '\n';
                status = 1;
            } else {
                out << preview->format << ' ' << preview->image.width() << 'x'
                    << preview->image.height() << ' ' << preview->compression << " #"
                    << QString::number(preview->image.pixel(0, 0), 16) << '\n';
            }
            continue;
        }
        QImageReader reader(path);
        const QImage image = reader.read();
        out << QFileInfo(path).fileName() << ": ";
        if (image.isNull()) {
            out << "not read: " << reader.errorString() << '\n';
            status = 1;
        } else {
            out << reader.format() << ' ' << image.width() << 'x' << image.height() << '\n';
        }
    }
    return status;
}
