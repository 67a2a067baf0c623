#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <vector>

// Images for the tests and benchmarks of the image preview.

// The starts of images whose readers, given an entry that goes on with zeros, read on to its end:
// the worst inputs of the image preview. Each is a header alone, as an image reader recognises it.
struct ImageHeader
{
    QString name;
    QByteArray format;  // as QImageReader names it
    QByteArray bytes;
};

inline std::vector<ImageHeader> worstImageHeaders()
{
    using namespace Qt::StringLiterals;
    return {
            // The reader looks for the first "0x" line by line, to the end.
            {u"XBM"_s, "xbm", "#define worst_width 8\n#define worst_height 8\n"},
            // The reader takes everything after a riff header into memory.
            {u"WebP"_s, "webp",
             QByteArray("RIFF\xF0\xFF\xFF\x7F" "WEBPVP8L\xE4\xFF\xFF\x7F\x2F\x07\xC0\x01\x10", 25)},
            // The first string never closes; the reader collects it.
            {u"XPM"_s, "xpm", "/* XPM */\nstatic const char *worst[] = {\n\""},
            // Zeros after the screen descriptor are empty blocks, skipped one by one.
            {u"GIF"_s, "gif", QByteArray("GIF89a\x08\x00\x08\x00\x00\x00\x00", 13)},
    };
}

// Whether a reader of format is here: on Windows only some of Qt's plugins are shipped.
inline bool readerIsHere(const QByteArray &format)
{
    return QImageReader::supportedImageFormats().contains(format);
}

// image in format, as a file of it holds it.
inline QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
