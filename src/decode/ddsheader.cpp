#include "decode/ddsheader.h"

#include <QLocale>
#include <QtEndian>

#include <bit>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 DepthFlag = 0x800000;
constexpr quint32 CubeMap = 0x200;
constexpr quint32 CubeFaces = 0xFC00;
constexpr quint32 Volume = 0x200000;
constexpr quint32 Dx10CubeMap = 0x4;
constexpr quint32 Texture3D = 4;
// As Direct3D limits them: larger would be no texture a game loads, and the products of the
// sizes below stay far from overflowing.
constexpr quint32 LargestSide = 65536;
constexpr quint32 MostLayers = 2048;

quint32 word(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.data() + offset);
}

QString cannotBeShown(const QString &why)
{
    return u"The DDS file cannot be shown: %1."_s.arg(why);
}

QString bytesText(qint64 bytes)
{
    return QLocale().toString(bytes);
}

} // namespace

bool hasDdsSignature(QByteArrayView bytes)
{
    return bytes.startsWith("DDS ");
}

QSize DdsHeader::sizeAt(int level) const
{
    return {std::max(1, size.width() >> level), std::max(1, size.height() >> level)};
}

qint64 DdsHeader::imageBytes(int level) const
{
    const QSize at = sizeAt(level);
    return format.surfaceBytes(at.width(), at.height());
}

qint64 DdsHeader::offsetOf(const Subimage &subimage) const
{
    // Every level of one face of one layer, with all of a volume's slices.
    qint64 chain = 0;
    qint64 before = 0;
    for (int level = 0; level < layout.levels; ++level) {
        if (level == subimage.level)
            before = chain;
        chain += imageBytes(level) * layout.slicesAt(level);
    }
    const qint64 surface = layout.isVolume() ? 0 : qint64(subimage.layer) * layout.faceCount()
                    + subimage.face;
    const qint64 slice = layout.isVolume() ? subimage.layer : 0;
    return dataOffset + surface * chain + before + slice * imageBytes(subimage.level);
}

qint64 DdsHeader::dataBytes(qint64 limit) const
{
    qint64 chain = 0;
    for (int level = 0; level < layout.levels; ++level)
        chain += imageBytes(level) * layout.slicesAt(level);
    const qint64 surfaces = layout.isVolume() ? 1 : qint64(layout.layers) * layout.faceCount();
    if (chain > limit / surfaces)
        return -1;
    return chain * surfaces;
}

QString DdsHeader::describe() const
{
    QString text = layout.levels == 1 ? u"one image"_s
                                      : u"%1 mip levels"_s.arg(layout.levels);
    text += u" of %1 × %2"_s.arg(size.width()).arg(size.height());
    if (layout.isVolume())
        text += u" × %1"_s.arg(layout.depth);
    text += u" pixels"_s;
    if (layout.faces != 0)
        text += layout.faceCount() == 1 ? u", one cube face"_s
                                        : u", %1 cube faces"_s.arg(layout.faceCount());
    if (layout.layers > 1)
        text += u", %1 layers"_s.arg(layout.layers);
    return text + u" in "_s + format.name;
}

std::variant<DdsHeader, QString> readDdsHeader(QByteArrayView bytes)
{
    const auto cutShort = [&bytes](qint64 needed) {
        return u"The DDS file is cut short: its headers take %1 bytes, but the entry holds %2."_s
                .arg(bytesText(needed), bytesText(bytes.size()));
    };
    if (bytes.size() < DdsHeader::HeaderBytes)
        return cutShort(DdsHeader::HeaderBytes);
    if (word(bytes, 4) != 124)
        return cannotBeShown(u"its header says it is %1 bytes long, not 124"_s.arg(word(bytes, 4)));

    DdsHeader header;
    const quint32 flags = word(bytes, 8);
    const quint32 height = word(bytes, 12);
    const quint32 width = word(bytes, 16);
    quint32 depth = word(bytes, 24);
    const quint32 mipMaps = word(bytes, 28);
    DdsPixelFormatHeader pixelFormat;
    pixelFormat.flags = word(bytes, 80);
    pixelFormat.fourCC = word(bytes, 84);
    pixelFormat.bitCount = word(bytes, 88);
    for (int i = 0; i < 4; ++i)
        pixelFormat.masks[i] = word(bytes, 92 + 4 * i);
    const quint32 caps2 = word(bytes, 112);

    bool volume = caps2 & Volume && flags & DepthFlag;
    bool cube = caps2 & CubeMap;
    quint8 faces = quint8((caps2 & CubeFaces) >> 10);
    quint32 layers = 1;
    std::variant<DdsFormat, QString> format;
    constexpr quint32 Dx10 = fourCC("DX10");
    if (pixelFormat.flags & 0x4 && pixelFormat.fourCC == Dx10) {
        if (bytes.size() < DdsHeader::Dx10HeaderBytes)
            return cutShort(DdsHeader::Dx10HeaderBytes);
        header.dataOffset = DdsHeader::Dx10HeaderBytes;
        format = ddsFormatOfDxgi(word(bytes, 128));
        const quint32 dimension = word(bytes, 132);
        volume = dimension == Texture3D;
        cube = word(bytes, 136) & Dx10CubeMap;
        faces = cube ? 0x3F : 0;
        layers = word(bytes, 140);
        if (layers == 0)
            return cannotBeShown(u"its DX10 header tells of no array layers"_s);
        if (DdsFormat *known = std::get_if<DdsFormat>(&format); known
            && known->alpha != DdsFormat::Alpha::None) {
            // The alpha mode: 2 premultiplied, 3 opaque (the alpha channel holds nothing).
            const quint32 alphaMode = word(bytes, 144) & 0x7;
            if (alphaMode == 2)
                known->alpha = DdsFormat::Alpha::Premultiplied;
            else if (alphaMode == 3)
                known->alpha = DdsFormat::Alpha::None;
        }
    } else {
        format = ddsFormatOf(pixelFormat);
    }
    if (const QString *why = std::get_if<QString>(&format))
        return cannotBeShown(*why);
    header.format = std::get<DdsFormat>(format);

    if (width == 0 || height == 0)
        return cannotBeShown(u"its header gives it a size of %1 × %2 pixels"_s.arg(width).arg(height));
    if (!volume)
        depth = 1;
    if (volume && depth == 0)
        return cannotBeShown(u"its header makes it a volume of no slices"_s);
    if (width > LargestSide || height > LargestSide || depth > LargestSide) {
        return cannotBeShown(u"its header gives it a size of %1 × %2 × %3 pixels, more than any "
                             "texture has"_s.arg(width).arg(height).arg(depth));
    }
    if (layers > MostLayers)
        return cannotBeShown(u"its header tells of %1 array layers, more than any texture has"_s.arg(layers));
    if (cube && faces == 0)
        return cannotBeShown(u"its header makes it a cube map without faces"_s);
    if (cube && volume)
        return cannotBeShown(u"its header makes it both a cube map and a volume"_s);
    if (volume && layers > 1)
        return cannotBeShown(u"its header makes it an array of volumes, which no texture is"_s);
    // As many levels as halve the largest side down to 1 pixel.
    const int mostLevels = std::bit_width(std::max({width, height, depth}));
    const int levels = mipMaps == 0 ? 1 : int(std::min<quint32>(mipMaps, 0x7FFFFFFF));
    if (levels > mostLevels) {
        return cannotBeShown(u"its header tells of %1 mip levels, but %2 × %3 pixels have at most %4"_s
                                     .arg(levels)
                                     .arg(width)
                                     .arg(height)
                                     .arg(mostLevels));
    }
    header.size = QSize(int(width), int(height));
    header.layout.levels = levels;
    header.layout.faces = cube ? faces : 0;
    header.layout.layers = int(layers);
    header.layout.depth = int(depth);
    return header;
}
