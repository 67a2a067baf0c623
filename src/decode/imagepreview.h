#pragma once

#include "core/failure.h"
#include "decode/texturelayout.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class BoundedEntryDevice;

// What the image view shows of an entry whose bytes one of the image readers recognises: Qt's,
// the tool's own for TGA (TgaReader) and DDS (DdsReader), or stb_image's for PSD and HDR
// (StbImageReader).
struct ImagePreview
{
    QImage image;       // null when it was not read; problem says why
    QSize size;         // in pixels, as the reader tells; invalid where it cannot tell
    QByteArray format;  // Qt's name for it: "png", "bmp", "tga", "dds", ...; empty where none took it
    QString problem;
    std::optional<Failure> failure;  // the archive could not be read

    // What the status line tells of the pixels as the file stores them, where the reader
    // knows: 0 and empty texts where it does not.
    int bitsPerPixel = 0;
    QString alpha;        // "alpha", "no alpha", "1-bit alpha", "premultiplied alpha", ...
    QString compression;  // "none", "RLE", "Deflate", "BC7", ...
    QString pixelFormat;  // the format's own name for the kind of pixels: "A8R8G8B8", "true colour"

    // The images the texture holds, and which of them image is (or would have been).
    TextureLayout layout;
    Subimage subimage;
};

// An image is read only while its pixels take at most this much memory.
constexpr qint64 ImageByteLimit = qint64(256) << 20;

// How much of an entry the image readers may read, all their reads counted: the largest image
// the view takes, stored without compression at four bytes a pixel, with 1 MiB to spare for
// its headers and for the readers that look at them twice.
constexpr qint64 ImageReadLimit = ImageByteLimit + (qint64(1) << 20);

// Readies the image readers for readImagePreview(), once, at the start of the process and
// before any reader runs: their allocation limit, which is the process's, is ImageByteLimit;
// and every reader's plugin is loaded, so that the decoder helper needs to open none once it
// has started.
void prepareImageReaders();

// What the image view shows when the archive could not be read: the failure, with the image
// so far told of.
ImagePreview unreadableImage(ImagePreview told, const Failure &failure);

// The image at the start of entry, or none when no image reader recognises its bytes or the
// stop was requested: of a texture, subimage (level 0, face 0, layer 0 for the first look),
// which must be one of the texture's where it is not the first; of every other image, the one
// there is. The reader is chosen by the extension of entryName (the "Filename:"
// text) first, then by the bytes: Qt's reader of that format, the tool's own for TGA and DDS,
// stb_image's for PSD and HDR; then the tool's own and stb_image's where the bytes bear the
// signature of one of their formats (TGA 2.0 its footer); then Qt's that recognises the bytes. Decoded from the device as the reader asks for the bytes:
// the entry is not read into memory first. Read on the thread that owns entry, which should
// be given ImageReadLimit; this takes as long as the readers take for up to that many bytes,
// and as much memory, within the limits prepareImageReaders() has set. An image whose decoding
// takes more than ImageByteLimit is not read at all; one whose reader goes past the read limit is not shown. recognised, when set, is called with the format and the
// size once a reader has taken the bytes, before it reads the pixels.
//
// The one place where an entry's bytes become an image: the decoder helper and the fuzz
// targets read through it.
std::optional<ImagePreview>
readImagePreview(BoundedEntryDevice &entry, const QString &entryName, const Subimage &subimage = {},
                 const std::function<void(const ImagePreview &)> &recognised = {});
