#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Every kind of TGA: true colour of 15, 16, 24 and 32 bits, greyscale of 8 bits (and 16, with
// alpha), colour-mapped with maps of 15 to 32 bits; uncompressed and RLE; stored from the
// bottom or the top, from the left or the right; TGA 1.0, and 2.0 with the footer whose
// extension area tells whether the alpha bits are alpha. Used like QImageReader: canRead(),
// then size() and the rest, then read(). It reads the device from position 0 through its
// read() and seek(), never more than the file takes, and leaves its position anywhere.
class TgaReader
{
public:
    explicit TgaReader(QIODevice &device);

    // Whether the device ends in the footer of a TGA 2.0 file.
    static bool hasFooter(QIODevice &device);

    // Whether the header is one of a TGA this reads; the values below tell of it once it is.
    bool canRead();
    QSize size() const { return m_size; }
    int bitsPerPixel() const { return m_bitsPerPixel; }
    bool isRle() const { return m_imageType > 8; }
    // "true colour", "greyscale" or "colour-mapped".
    QString kind() const;

    // Why the entry cannot hold the image, with the sizes, as the header alone tells: empty
    // where the uncompressed pixels fit, or where RLE-compressed ones may.
    QString cutShort() const;

    // The image, with alpha where the file has it; false, with problem(), where the entry is
    // cut short (with the sizes) or cannot be read to its end.
    bool read(QImage *image);
    QString problem() const { return m_problem; }
    // After read(): "alpha", "no alpha", "premultiplied alpha", or that the alpha bits are all 0
    // and so not taken for transparency.
    QString alpha() const { return m_alpha; }

private:
    qint64 dataStart() const;
    int pixelBytes() const;
    // "W × H pixels of N bits"
    QString told() const;

    QIODevice &m_device;
    QSize m_size;
    int m_imageType = 0;
    int m_bitsPerPixel = 0;
    int m_mapFirst = 0;
    int m_mapLength = 0;
    int m_mapEntryBits = 0;
    int m_idLength = 0;
    int m_descriptor = 0;
    QString m_problem;
    QString m_alpha;
};
