#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// The images that stb_image reads and Qt's readers do not: Photoshop's PSD and Radiance HDR. Used like QImageReader: canRead(), then size() and
// decodeBytesPerPixel(), then read().
// It reads the device from position 0 through its read() and seek(), never more than the
// device gives, and leaves its position anywhere.
class StbImageReader
{
public:
    explicit StbImageReader(QIODevice &device);

    // The format that a signature in the bytes names, "psd" or "hdr" by their first bytes;
    // empty where none does.
    QByteArray signedFormat();

    // Whether one of the readers takes the bytes, by their header; size() and
    // decodeBytesPerPixel() tell of them once it does.
    bool canRead();
    QSize size() const { return m_size; }
    // The memory the decoding takes at its peak for each pixel, the image's 4 bytes included:
    // more where the reader decodes into a wider form first (16-bit channels, floating point).
    int decodeBytesPerPixel() const { return m_decodeBytesPerPixel; }

    // The image, with 8 bits for each of red, green, blue and alpha; false, with
    // errorString(), where it cannot be read. Bytes the device does not give (the entry ends,
    // a read fails) are read as zeros: the caller tells those cases apart.
    bool read(QImage *image);
    QString errorString() const { return m_error; }

private:
    QIODevice &m_device;
    QSize m_size;
    int m_decodeBytesPerPixel = 0;
    QString m_error;
};
