#include "decode/ddsformat.h"

#include <QList>

#include <bit>

using namespace Qt::StringLiterals;

namespace {

// The pixel format's flags.
constexpr quint32 AlphaPixels = 0x1;
constexpr quint32 AlphaOnly = 0x2;
constexpr quint32 HasFourCC = 0x4;
constexpr quint32 PaletteIndexed8 = 0x20;
constexpr quint32 Rgb = 0x40;
constexpr quint32 Yuv = 0x200;
constexpr quint32 Luminance = 0x20000;
constexpr quint32 BumpDuDv = 0x80000;

using Alpha = DdsFormat::Alpha;
using Kind = DdsFormat::Kind;
using ChannelType = DdsFormat::ChannelType;

DdsFormat blockFormat(const QString &name, Kind kind, Alpha alpha = Alpha::None)
{
    DdsFormat format;
    format.name = name;
    format.kind = kind;
    format.bitsPerPixel = kind == Kind::Bc1 || kind == Kind::Bc4 ? 4 : 8;
    format.alpha = alpha;
    return format;
}

DdsFormat channelFormat(const QString &name, int bits, ChannelType type, const QString &order)
{
    DdsFormat format;
    format.name = name;
    format.kind = Kind::Channels;
    format.channelBits = bits;
    format.channelType = type;
    format.channelOrder = order;
    format.bitsPerPixel = bits * int(order.size());
    format.alpha = order.contains(u'A') ? Alpha::Straight : Alpha::None;
    return format;
}

// The masks of red, green, blue and alpha as D3D9 names them: from the highest bit down, each
// run of a channel's bits as its letter and their count, bits of no channel as X ("A8R8G8B8",
// "X1R5G5B5", "A4L4").
QString maskName(const std::array<quint32, 4> &masks, int bitCount, bool luminance)
{
    const QString letters = luminance ? u"L??A"_s : u"RGBA"_s;
    QString name;
    QChar run;
    int length = 0;
    for (int bit = bitCount - 1; bit >= -1; --bit) {
        QChar letter = u'X';
        if (bit >= 0) {
            for (int channel = 0; channel < 4; ++channel) {
                if (masks[channel] & (quint32(1) << bit))
                    letter = letters[channel];
            }
        }
        if (bit >= 0 && length > 0 && letter == run) {
            ++length;
            continue;
        }
        if (length > 0)
            name += run + QString::number(length);
        run = letter;
        length = 1;
    }
    return name;
}

bool contiguous(quint32 mask)
{
    return mask == 0 || std::has_single_bit((mask >> std::countr_zero(mask)) + 1);
}

std::variant<DdsFormat, QString> maskFormat(quint32 flags, quint32 bitCount,
                                            std::array<quint32, 4> masks)
{
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        return u"its pixels are said to take %1 bits each, which no DDS pixel format of masks "
               "does"_s.arg(bitCount);
    }
    const bool luminance = flags & Luminance;
    if (flags & AlphaOnly && !(flags & (Rgb | Luminance)))
        masks = {0, 0, 0, masks[3]};
    else if (luminance)
        masks[1] = masks[2] = 0;
    if (!(flags & (AlphaPixels | AlphaOnly)))
        masks[3] = 0;
    const quint64 within = (quint64(1) << bitCount) - 1;
    quint32 seen = 0;
    for (quint32 mask : masks) {
        if (mask & seen || mask > within || !contiguous(mask)) {
            return u"the masks of its pixel format (%1) overlap, run past its %2 bits a pixel "
                   "or are not one run of bits each"_s
                    .arg(QStringList{u"0x%1"_s.arg(masks[0], 0, 16), u"0x%1"_s.arg(masks[1], 0, 16),
                                     u"0x%1"_s.arg(masks[2], 0, 16), u"0x%1"_s.arg(masks[3], 0, 16)}
                                 .join(u", "_s))
                    .arg(bitCount);
        }
        seen |= mask;
    }
    if (seen == 0)
        return u"its pixel format has no channel"_s;
    DdsFormat format;
    format.kind = Kind::Masks;
    format.bitsPerPixel = int(bitCount);
    format.masks = masks;
    format.luminance = luminance;
    format.alpha = masks[3] ? Alpha::Straight : Alpha::None;
    format.name = maskName(masks, int(bitCount), luminance);
    return format;
}

DdsFormat masked(const QString &name, int bitCount, std::array<quint32, 4> masks,
                 bool luminance = false)
{
    DdsFormat format;
    format.name = name;
    format.kind = Kind::Masks;
    format.bitsPerPixel = bitCount;
    format.masks = masks;
    format.luminance = luminance;
    format.alpha = masks[3] ? Alpha::Straight : Alpha::None;
    return format;
}

// The D3D9 formats that some writers give as a number in place of a FourCC, with the masks
// they stand for.
struct D3dFormat
{
    quint32 number;
    quint32 flags;
    quint32 bitCount;
    std::array<quint32, 4> masks;
};
constexpr D3dFormat D3dMaskFormats[] = {
        {20, Rgb, 24, {0xFF0000, 0xFF00, 0xFF, 0}},
        {21, Rgb | AlphaPixels, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
        {22, Rgb, 32, {0xFF0000, 0xFF00, 0xFF, 0}},
        {23, Rgb, 16, {0xF800, 0x7E0, 0x1F, 0}},
        {24, Rgb, 16, {0x7C00, 0x3E0, 0x1F, 0}},
        {25, Rgb | AlphaPixels, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}},
        {26, Rgb | AlphaPixels, 16, {0xF00, 0xF0, 0xF, 0xF000}},
        {27, Rgb, 8, {0xE0, 0x1C, 0x3, 0}},
        {28, AlphaOnly, 8, {0, 0, 0, 0xFF}},
        {29, Rgb | AlphaPixels, 16, {0xE0, 0x1C, 0x3, 0xFF00}},
        {30, Rgb, 16, {0xF00, 0xF0, 0xF, 0}},
        {31, Rgb | AlphaPixels, 32, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}},
        {32, Rgb | AlphaPixels, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
        {33, Rgb, 32, {0xFF, 0xFF00, 0xFF0000, 0}},
        {34, Rgb, 32, {0xFFFF, 0xFFFF0000, 0, 0}},
        {35, Rgb | AlphaPixels, 32, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}},
        {50, Luminance, 8, {0xFF, 0, 0, 0}},
        {51, Luminance | AlphaPixels, 16, {0xFF, 0, 0, 0xFF00}},
        {52, Luminance | AlphaPixels, 8, {0xF, 0, 0, 0xF0}},
        {81, Luminance, 16, {0xFFFF, 0, 0, 0}},
};

QString fourCCText(quint32 code)
{
    QString text;
    for (int shift = 0; shift < 32; shift += 8) {
        const char character = char((code >> shift) & 0xFF);
        text += character >= 0x20 && character < 0x7F ? QChar::fromLatin1(character) : u'?';
    }
    return text;
}

} // namespace

qint64 DdsFormat::surfaceBytes(qint64 width, qint64 height) const
{
    width = std::max<qint64>(width, 1);
    height = std::max<qint64>(height, 1);
    if (isBlockCompressed())
        return ((width + 3) / 4) * ((height + 3) / 4) * blockBytes();
    return (width * bitsPerPixel + 7) / 8 * height;
}

QString DdsFormat::compression() const
{
    switch (kind) {
    case Kind::Bc1:
    case Kind::Bc2:
    case Kind::Bc3:
    case Kind::Bc4:
    case Kind::Bc5:
    case Kind::Bc6hUnsigned:
    case Kind::Bc6hSigned:
    case Kind::Bc7:
        return name;
    default:
        return {};
    }
}

std::variant<DdsFormat, QString> ddsFormatOf(const DdsPixelFormatHeader &header)
{
    if (!(header.flags & HasFourCC)) {
        if (header.flags & BumpDuDv)
            return u"its pixels are signed (a bump map), which the preview does not decode"_s;
        if (header.flags & Yuv)
            return u"its pixels are YUV, which the preview does not decode"_s;
        if (header.flags & PaletteIndexed8)
            return u"its pixels are indices into a palette, which the preview does not decode"_s;
        if (!(header.flags & (Rgb | Luminance | AlphaOnly)))
            return u"its pixel format names neither a FourCC nor masks"_s;
        return maskFormat(header.flags, header.bitCount, header.masks);
    }
    switch (header.fourCC) {
    case fourCC("DXT1"):
        return blockFormat(u"DXT1"_s, Kind::Bc1, Alpha::OneBit);
    case fourCC("DXT2"):
        return blockFormat(u"DXT2"_s, Kind::Bc2, Alpha::Premultiplied);
    case fourCC("DXT3"):
        return blockFormat(u"DXT3"_s, Kind::Bc2, Alpha::Straight);
    case fourCC("DXT4"):
        return blockFormat(u"DXT4"_s, Kind::Bc3, Alpha::Premultiplied);
    case fourCC("DXT5"):
        return blockFormat(u"DXT5"_s, Kind::Bc3, Alpha::Straight);
    case fourCC("RXGB"): {
        DdsFormat format = blockFormat(u"RXGB"_s, Kind::Bc3);
        format.redInAlpha = true;
        return format;
    }
    case fourCC("ATI1"):
    case fourCC("BC4U"):
        return blockFormat(fourCCText(header.fourCC), Kind::Bc4);
    case fourCC("ATI2"):
    case fourCC("BC5U"):
        return blockFormat(fourCCText(header.fourCC), Kind::Bc5);
    case 36:
        return channelFormat(u"A16B16G16R16"_s, 16, ChannelType::Unorm, u"RGBA"_s);
    case 111:
        return channelFormat(u"R16F"_s, 16, ChannelType::Float, u"R"_s);
    case 112:
        return channelFormat(u"G16R16F"_s, 16, ChannelType::Float, u"RG"_s);
    case 113:
        return channelFormat(u"A16B16G16R16F"_s, 16, ChannelType::Float, u"RGBA"_s);
    case 114:
        return channelFormat(u"R32F"_s, 32, ChannelType::Float, u"R"_s);
    case 115:
        return channelFormat(u"G32R32F"_s, 32, ChannelType::Float, u"RG"_s);
    case 116:
        return channelFormat(u"A32B32G32R32F"_s, 32, ChannelType::Float, u"RGBA"_s);
    case fourCC("BC4S"):
    case fourCC("BC5S"):
    case 110:  // Q16W16V16U16
    case 117:  // CxV8U8
        return u"its pixels are signed (%1), which the preview does not decode"_s.arg(
                header.fourCC < 0x100 ? QString::number(header.fourCC) : fourCCText(header.fourCC));
    default:
        break;
    }
    for (const D3dFormat &format : D3dMaskFormats) {
        if (format.number == header.fourCC)
            return maskFormat(format.flags, format.bitCount, format.masks);
    }
    if (header.fourCC < 0x100)
        return u"its pixel format is the Direct3D format %1, which the preview does not decode"_s.arg(
                header.fourCC);
    return u"its pixel format is \u201C%1\u201D, which the preview does not decode"_s.arg(
            fourCCText(header.fourCC));
}

std::variant<DdsFormat, QString> ddsFormatOfDxgi(quint32 dxgiFormat)
{
    switch (dxgiFormat) {
    case 2:
        return channelFormat(u"R32G32B32A32_FLOAT"_s, 32, ChannelType::Float, u"RGBA"_s);
    case 6:
        return channelFormat(u"R32G32B32_FLOAT"_s, 32, ChannelType::Float, u"RGB"_s);
    case 10:
        return channelFormat(u"R16G16B16A16_FLOAT"_s, 16, ChannelType::Float, u"RGBA"_s);
    case 11:
        return channelFormat(u"R16G16B16A16_UNORM"_s, 16, ChannelType::Unorm, u"RGBA"_s);
    case 16:
        return channelFormat(u"R32G32_FLOAT"_s, 32, ChannelType::Float, u"RG"_s);
    case 24:
        return masked(u"R10G10B10A2_UNORM"_s, 32, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000});
    case 26: {
        DdsFormat format;
        format.name = u"R11G11B10_FLOAT"_s;
        format.kind = Kind::Rg11B10Float;
        format.bitsPerPixel = 32;
        return format;
    }
    case 27:
        return masked(u"R8G8B8A8_TYPELESS"_s, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000});
    case 28:
        return masked(u"R8G8B8A8_UNORM"_s, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000});
    case 29:
        return masked(u"R8G8B8A8_UNORM_SRGB"_s, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000});
    case 34:
        return channelFormat(u"R16G16_FLOAT"_s, 16, ChannelType::Float, u"RG"_s);
    case 35:
        return masked(u"R16G16_UNORM"_s, 32, {0xFFFF, 0xFFFF0000, 0, 0});
    case 41:
        return channelFormat(u"R32_FLOAT"_s, 32, ChannelType::Float, u"R"_s);
    case 49:
        return masked(u"R8G8_UNORM"_s, 16, {0xFF, 0xFF00, 0, 0});
    case 54:
        return channelFormat(u"R16_FLOAT"_s, 16, ChannelType::Float, u"R"_s);
    case 56:
        return masked(u"R16_UNORM"_s, 16, {0xFFFF, 0, 0, 0}, true);
    case 61:
        return masked(u"R8_UNORM"_s, 8, {0xFF, 0, 0, 0}, true);
    case 65:
        return masked(u"A8_UNORM"_s, 8, {0, 0, 0, 0xFF});
    case 67: {
        DdsFormat format;
        format.name = u"R9G9B9E5_SHAREDEXP"_s;
        format.kind = Kind::Rgb9E5;
        format.bitsPerPixel = 32;
        return format;
    }
    case 70:
        return blockFormat(u"BC1_TYPELESS"_s, Kind::Bc1, Alpha::OneBit);
    case 71:
        return blockFormat(u"BC1_UNORM"_s, Kind::Bc1, Alpha::OneBit);
    case 72:
        return blockFormat(u"BC1_UNORM_SRGB"_s, Kind::Bc1, Alpha::OneBit);
    case 73:
        return blockFormat(u"BC2_TYPELESS"_s, Kind::Bc2, Alpha::Straight);
    case 74:
        return blockFormat(u"BC2_UNORM"_s, Kind::Bc2, Alpha::Straight);
    case 75:
        return blockFormat(u"BC2_UNORM_SRGB"_s, Kind::Bc2, Alpha::Straight);
    case 76:
        return blockFormat(u"BC3_TYPELESS"_s, Kind::Bc3, Alpha::Straight);
    case 77:
        return blockFormat(u"BC3_UNORM"_s, Kind::Bc3, Alpha::Straight);
    case 78:
        return blockFormat(u"BC3_UNORM_SRGB"_s, Kind::Bc3, Alpha::Straight);
    case 79:
        return blockFormat(u"BC4_TYPELESS"_s, Kind::Bc4);
    case 80:
        return blockFormat(u"BC4_UNORM"_s, Kind::Bc4);
    case 82:
        return blockFormat(u"BC5_TYPELESS"_s, Kind::Bc5);
    case 83:
        return blockFormat(u"BC5_UNORM"_s, Kind::Bc5);
    case 85:
        return masked(u"B5G6R5_UNORM"_s, 16, {0xF800, 0x7E0, 0x1F, 0});
    case 86:
        return masked(u"B5G5R5A1_UNORM"_s, 16, {0x7C00, 0x3E0, 0x1F, 0x8000});
    case 87:
        return masked(u"B8G8R8A8_UNORM"_s, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    case 88:
        return masked(u"B8G8R8X8_UNORM"_s, 32, {0xFF0000, 0xFF00, 0xFF, 0});
    case 90:
        return masked(u"B8G8R8A8_TYPELESS"_s, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    case 91:
        return masked(u"B8G8R8A8_UNORM_SRGB"_s, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    case 92:
        return masked(u"B8G8R8X8_TYPELESS"_s, 32, {0xFF0000, 0xFF00, 0xFF, 0});
    case 93:
        return masked(u"B8G8R8X8_UNORM_SRGB"_s, 32, {0xFF0000, 0xFF00, 0xFF, 0});
    case 94:
        return blockFormat(u"BC6H_TYPELESS"_s, Kind::Bc6hUnsigned);
    case 95:
        return blockFormat(u"BC6H_UF16"_s, Kind::Bc6hUnsigned);
    case 96:
        return blockFormat(u"BC6H_SF16"_s, Kind::Bc6hSigned);
    case 97:
        return blockFormat(u"BC7_TYPELESS"_s, Kind::Bc7, Alpha::Straight);
    case 98:
        return blockFormat(u"BC7_UNORM"_s, Kind::Bc7, Alpha::Straight);
    case 99:
        return blockFormat(u"BC7_UNORM_SRGB"_s, Kind::Bc7, Alpha::Straight);
    case 115:
        return masked(u"B4G4R4A4_UNORM"_s, 16, {0xF00, 0xF0, 0xF, 0xF000});
    case 81:
    case 84:
        return u"its pixels are signed (DXGI format %1), which the preview does not decode"_s.arg(
                dxgiFormat);
    default:
        return u"its pixel format is the DXGI format %1, which the preview does not decode"_s.arg(
                dxgiFormat);
    }
}
