// Reads images as the portable zip's decoder helper reads them, for the zip's check: copied into
// the unpacked zip's folder and started there, it has the veltrane-decoder.exe beside it decode
// them, as a preview does, with Qt's DLLs and the image format plugins of that folder alone.
//   image_probe <folder> <image file>...
// Prints the formats the zip's plugins read; then, for each file, writes an archive of it alone
// into folder and prints the file's name, and the format and size the helper read (of a DDS,
// which no plugin reads, its compression and the colour of its first pixel too), or why it
// read none; last, writes into folder images.arc, an archive of all the files. Exits 1 when a
// file was not read.
#include "arcwriter.h"
#include "core/platform/decoderprocess.h"
#include "core/platform/paths.h"
#include "core/preview/entrydevice.h"
#include "decode/decodeprotocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTextStream>

namespace {

// What the helper made of the image in the archive at path, its one entry size bytes long.
QString decoded(const QString &path, qint64 size, const QString &name)
{
    auto opened = EntryDevice::openEntry(path, std::nullopt, QStringLiteral("88"), QString::number(size));
    if (const Failure *failure = std::get_if<Failure>(&opened))
        return failure->description;
    const EntryDevice &entry = *std::get<std::unique_ptr<EntryDevice>>(opened);
    DecoderProcess decoder;
    if (const std::error_code error = decoder.start(decoderPath(), entry.archiveFile(), {}))
        return QStringLiteral("the helper could not be started: ") + systemText(error);
    decoder.write(encodeRequest({DecodeRequest::Kind::Image, entry.place().range, name, {}}));
    decoder.closeWriteChannel();
    std::optional<DecodeAnswer> answer = readAnswer(decoder);
    while (answer && answer->kind == DecodeAnswer::Kind::Recognised)
        answer = readAnswer(decoder);
    const DecoderEnd end = decoder.waitForEnd();
    if (!answer || answer->kind != DecodeAnswer::Kind::Image || answer->image.image.isNull())
        return QStringLiteral("not read: %1, the helper's end %2 %3")
                .arg(answer ? answer->image.problem : QStringLiteral("no answer"))
                .arg(int(end.kind))
                .arg(end.number);
    const ImagePreview &preview = answer->image;
    const QString read = QStringLiteral("%1 %2x%3")
                                 .arg(QString::fromLatin1(preview.format))
                                 .arg(preview.image.width())
                                 .arg(preview.image.height());
    if (preview.format != "dds")
        return read;
    return read + QStringLiteral(" %1 #%2").arg(preview.compression, QString::number(preview.image.pixel(0, 0), 16));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setLibraryPaths({pluginFolder()});
    QTextStream out(stdout);
    out << "formats: " << QImageReader::supportedImageFormats().join(' ') << '\n';
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    const QDir folder(arguments[1]);
    ArcWriter all;
    int status = 0;
    for (const QString &path : arguments.mid(2)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = file.readAll();
        const QString name = QFileInfo(path).fileName();
        const QString archive = folder.filePath(name + QStringLiteral(".arc"));
        if (!ArcWriter().entry(name.toLatin1(), bytes).writeTo(archive))
            return 2;
        all.entry(name.toLatin1(), bytes);
        const QString read = decoded(archive, bytes.size(), name);
        out << name << ": " << read << '\n';
        if (read.startsWith(QStringLiteral("not read")) || read.contains(QStringLiteral("could not")))
            status = 1;
    }
    if (!all.writeTo(folder.filePath(QStringLiteral("images.arc"))))
        return 2;
    return status;
}
