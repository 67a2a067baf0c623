// Reads images as the portable zip's Qt reads them, for the zip's check: copied into the
// unpacked zip's folder and started there, it takes Qt's DLLs and the image format plugins from
// that folder alone, as veltrane.exe does.
//   image_probe <image file>...
// Prints the formats there are readers for, then each file's name, format and size as read;
// exits 1 when a file cannot be read.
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
