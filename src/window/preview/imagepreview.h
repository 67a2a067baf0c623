#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class QIODevice;

// What the image view shows of an entry whose bytes one of Qt's image readers recognises.
struct ImagePreview
{
    QImage image;       // null when it was not read; problem says why
    QSize size;         // in pixels, as the reader tells; invalid where it cannot tell
    QByteArray format;  // the reader's name for it: "png", "bmp", ...
    QString problem;
};

// An image is read only while its pixels take at most this much memory.
constexpr qint64 ImageByteLimit = qint64(256) << 20;

// The image at the start of entry, or none when no image reader recognises its bytes. Decoded
// from the device as the reader asks for the bytes: the entry is not read into memory first.
// An image larger than ImageByteLimit is not read at all.
std::optional<ImagePreview> readImagePreview(QIODevice &entry);
