#pragma once

#include "decode/ddsformat.h"
#include "decode/texturelayout.h"

#include <QByteArrayView>
#include <QSize>
#include <QString>

#include <variant>

// What the headers of a DDS file tell: the size and format of its pixels, the images it holds
// and where each of them is. The file holds, for each array layer and for each cube face in
// turn, every mip level from the largest down, each level of a volume all its slices.
struct DdsHeader
{
    // The signature, the header and the DX10 header that follows it where the FourCC says so.
    static constexpr qint64 SignatureBytes = 4;
    static constexpr qint64 HeaderBytes = 128;
    static constexpr qint64 Dx10HeaderBytes = 148;

    QSize size;  // of level 0
    DdsFormat format;
    TextureLayout layout;
    qint64 dataOffset = HeaderBytes;  // where the first image starts

    // The size of level, each side at least 1.
    QSize sizeAt(int level) const;
    // The bytes of one image (one slice of a volume) at level.
    qint64 imageBytes(int level) const;
    // Where subimage starts in the file; subimage must be one of the layout's.
    qint64 offsetOf(const Subimage &subimage) const;
    // The bytes of all the images after the headers, or -1 where that would be more than
    // limit.
    qint64 dataBytes(qint64 limit) const;
    // What the header tells of, for messages: "9 mip levels of 256 × 256 pixels in BC7_UNORM".
    QString describe() const;
};

// Whether bytes start with a DDS file's signature.
bool hasDdsSignature(QByteArrayView bytes);

// The headers at the start of bytes (the first Dx10HeaderBytes of the file, or all of it where
// it is shorter), or why the file cannot be shown, as the sentence the preview shows: a header
// that is cut short, sizes or counts that no texture has, a pixel format the preview does not
// decode.
std::variant<DdsHeader, QString> readDdsHeader(QByteArrayView bytes);
