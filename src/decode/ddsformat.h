#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <variant>

// How a DDS file stores its pixels, as its pixel format or its DX10 header tells.
struct DdsFormat
{
    enum class Kind {
        Masks,        // up to 32 bits a pixel, each channel where its mask says
        Channels,     // 16 or 32 bits for each channel, in the order of channelOrder
        Rg11B10Float, // three small floats in 32 bits
        Rgb9E5,       // three mantissas of 9 bits with a shared exponent
        Bc1,
        Bc2,
        Bc3,
        Bc4,
        Bc5,
        Bc6hUnsigned,
        Bc6hSigned,
        Bc7,
    };
    enum class Alpha { None, Straight, Premultiplied, OneBit };
    enum class ChannelType { Unorm, Float };

    QString name;  // as DirectX names it: "DXT1", "A8R8G8B8", "BC7_UNORM", "R16G16B16A16_FLOAT"
    Kind kind = Kind::Masks;
    int bitsPerPixel = 0;  // as stored; 4 or 8 for the block formats
    Alpha alpha = Alpha::None;

    // Kind::Masks: the bits of red, green, blue and alpha in a pixel; in luminance formats the
    // red mask's bits are the grey, in alpha formats there is only alpha.
    std::array<quint32, 4> masks = {};
    bool luminance = false;

    // Kind::Channels: each channel's bits and type, and the channels in the order they are
    // stored, from 'R', 'G', 'B', 'A' and 'X' (unused). A format of red alone is shown grey.
    int channelBits = 0;
    ChannelType channelType = ChannelType::Unorm;
    QString channelOrder;

    // Kind::Bc3 as Doom 3's "RXGB" stores normal maps: red in the alpha channel.
    bool redInAlpha = false;

    bool isBlockCompressed() const { return kind >= Kind::Bc1; }
    // The bytes of one 4 × 4 block of the block formats.
    int blockBytes() const { return kind == Kind::Bc1 || kind == Kind::Bc4 ? 8 : 16; }
    // The bytes of a surface of width × height pixels, each dimension at least 1.
    qint64 surfaceBytes(qint64 width, qint64 height) const;
    // The compression that the status line names: "BC7", "DXT1"; empty where there is none.
    QString compression() const;
};

// The DDS pixel format of a header (DDS_PIXELFORMAT): its flags, FourCC, bit count and masks.
struct DdsPixelFormatHeader
{
    quint32 flags = 0;
    quint32 fourCC = 0;
    quint32 bitCount = 0;
    std::array<quint32, 4> masks = {};  // red, green, blue, alpha
};

// The format a pixel format header describes, or why none can be shown, in the user's words
// ("its pixels are signed (a bump map), which the preview does not decode").
// A FourCC of "DX10" is not handled here: see ddsFormatOfDxgi().
std::variant<DdsFormat, QString> ddsFormatOf(const DdsPixelFormatHeader &header);

// The format of a DXGI_FORMAT number of a DX10 header, or why it cannot be shown.
std::variant<DdsFormat, QString> ddsFormatOfDxgi(quint32 dxgiFormat);

// The four characters of a FourCC.
constexpr quint32 fourCC(const char (&code)[5])
{
    return quint32(quint8(code[0])) | quint32(quint8(code[1])) << 8
            | quint32(quint8(code[2])) << 16 | quint32(quint8(code[3])) << 24;
}
