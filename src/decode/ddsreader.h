#pragma once

#include "decode/ddsheader.h"

#include <QImage>
#include <QString>

#include <optional>

class QIODevice;

// The images of a DDS file: every format of ddsformat.h, the block formats BC1 to BC5 through
// libsquish, BC6H and BC7 through bcblocks.h. Used like QImageReader: readHeader(), then
// header(), then read() of the subimage wanted. It reads the device from position 0 through
// its read() and seek(), no more than the image asked for takes, and leaves its position
// anywhere.
class DdsReader
{
public:
    explicit DdsReader(QIODevice &device);

    // Whether the device starts with a DDS file's signature.
    static bool hasSignature(QIODevice &device);

    // Reads the headers, and checks that the entry holds every image they tell of; false,
    // with problem(), where they cannot be shown or the entry is cut short.
    bool readHeader();
    const DdsHeader &header() const { return *m_header; }

    // subimage, one of the header's layout, as 8 bits a channel: floating-point values clamped
    // to 0 to 1, a format of one channel as grey, of two as red and green. False, with
    // problem(), where the device gives less than the image takes (a read failed or was
    // stopped: the caller tells those apart).
    bool read(const Subimage &subimage, QImage *image);
    QString problem() const { return m_problem; }

private:
    QIODevice &m_device;
    std::optional<DdsHeader> m_header;
    QString m_problem;
};
