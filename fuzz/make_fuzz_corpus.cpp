// Writes the seed corpus of the fuzz targets, made by the fixture writer:
//   make_fuzz_corpus <folder>
// <folder>/index holds archives for fuzz_index; <folder>/outputpath holds inputs for
// fuzz_outputpath: a record's 64-byte name field (or, after the mark byte 0x01, a "Filename:"
// text as typed), the "Offset:" text, a NUL, the "Size:" text; <folder>/preview holds entries
// for fuzz_preview: small images of each format Qt reads here, the worst images' headers, short
// sounds of each codec the audio view plays, and texts; <folder>/decoder holds inputs for
// fuzz_decoder: the decoder helper's request for the bytes after it, then those bytes, of each
// preview seed, as an image and as a sound.
#include "arcwriter.h"
#include "decode/decodeprotocol.h"
#include "testimages.h"
#include "testsounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTextStream>

#include <tuple>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QByteArray Sixty4(64, 'n');  // a name field without NUL

std::vector<std::pair<QString, QByteArray>> indexSeeds()
{
    const QByteArray one = ArcWriter().entry("one.txt", "the only entry").bytes();
    return {
            {u"empty"_s, QByteArray()},
            {u"header-only"_s, ArcWriter().bytes()},
            {u"inside-the-header"_s, ArcWriter().bytes().left(5)},
            {u"one-record"_s, one},
            {u"truncated-record"_s, one.left(8 + 40)},
            {u"count-beyond-the-records"_s, ArcWriter().count(3).entry("a", "1").bytes()},
            {u"negative-count"_s, ArcWriter().count(-1).entry("a", "1").bytes()},
            {u"odd-names"_s, ArcWriter()
                                     .entry("..\\up.txt", "1")
                                     .entry("a/b/c.txt", "2")
                                     .entry("  spaced name  ", "3")
                                     .entry(Sixty4, "4")
                                     .entry("M\xFC" "ll\\\x80.bin", "5")
                                     .entry("\\", "6")
                                     .entry("", "7")
                                     .bytes()},
            {u"extreme-fields"_s, ArcWriter()
                                          .record({"huge", 0xFFFFFFFFu, 0x7FFFFFFF, 0xFFFF, 0x8000, -1})
                                          .record({"low", 0x80000000u, qint32(0x80000000), 0, 1, 0x7FFFFFFF})
                                          .bytes()},
    };
}

QByteArray outputSeed(const QByteArray &name, const QByteArray &offset, const QByteArray &size)
{
    const QByteArray field = ArcWriter().record({name}).bytes().mid(8, 64);
    return field + offset + '\0' + size;
}

// A "Filename:" text as typed into the field, NULs and control characters kept: the mark byte
// 0x01, then the text in UTF-8, filling up to the 64 bytes of the name field with NULs.
QByteArray typedSeed(const QByteArray &text, const QByteArray &offset, const QByteArray &size)
{
    QByteArray field = '\x01' + text;
    field.resize(64, '\0');
    return field + offset + '\0' + size;
}

std::vector<std::pair<QString, QByteArray>> outputSeeds()
{
    return {
            {u"plain"_s, outputSeed("file.bin", "8", "16")},
            {u"folders"_s, outputSeed("dir\\sub\\file.bin", "0", "256")},
            {u"parent-first"_s, outputSeed("..\\escape.bin", "8", "16")},
            {u"parent-between-slashes"_s, outputSeed("a/../../escape.bin", "8", "16")},
            {u"parent-last"_s, outputSeed("a\\..", "8", "16")},
            {u"leading-slash"_s, outputSeed("/abs/file.bin", "8", "16")},
            {u"backslash-only"_s, outputSeed("\\", "8", "16")},
            {u"empty-name"_s, outputSeed("", "8", "16")},
            {u"trailing-backslash"_s, outputSeed("dir\\", "8", "16")},
            {u"spaces"_s, outputSeed(" spaced \\ name .bin  ", " 10 ", " 3.5 ")},
            {u"no-nul"_s, outputSeed(Sixty4, "0", "0")},
            {u"not-ascii"_s, outputSeed("M\xFC" "ll\\\x80.bin", "2.5", "1")},
            {u"negative-numbers"_s, outputSeed("neg.bin", "-1", "-4")},
            {u"past-the-end"_s, outputSeed("end.bin", "250", "10")},
            {u"through-the-link-to-a-folder"_s, outputSeed("linkdir\\x.bin", "8", "16")},
            {u"below-the-link-to-a-folder"_s, outputSeed("linkdir\\a\\b\\x.bin", "8", "16")},
            {u"onto-the-link-to-a-file"_s, outputSeed("linkfile", "8", "16")},
            {u"through-the-link-to-a-file"_s, outputSeed("linkfile\\x.bin", "8", "16")},
            {u"plugin-folder"_s, outputSeed("platforms\\libqxcb.so", "8", "16")},
            {u"qt-conf"_s, outputSeed("qt.conf", "8", "16")},
            {u"qt6-conf-upper-case"_s, outputSeed("QT6.CONF", "8", "16")},
            {u"plugin-folder-mixed-case"_s, outputSeed("ImageFormats\\libx.so", "8", "16")},
            {u"plugin-folder-trailing-dot"_s, outputSeed("platforms.\\x.so", "8", "16")},
            {u"typed-nul-before-parent"_s, typedSeed(QByteArray("\\..\0\\escaped.txt", 16), "8", "16")},
            {u"typed-nul-in-plugin-folder"_s, typedSeed(QByteArray("\\platforms\0\\x.so", 17), "8", "16")},
            {u"typed-tab"_s, typedSeed("\\a\tb.txt", "8", "16")},
    };
}

// 12 × 7 pixels, some of them transparent, in every format Qt writes here, and the formats it,
// the tool's own readers or stb_image only read, made by hand.
std::vector<std::pair<QString, QByteArray>> previewSeeds()
{
    QImage image(12, 7, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(2, 1, 8, 5, Qt::darkCyan);
    std::vector<std::pair<QString, QByteArray>> seeds;
    for (const QByteArray &format : QImageWriter::supportedImageFormats()) {
        const QByteArray bytes = encodedImage(image, format.constData());
        if (!bytes.isEmpty())
            seeds.emplace_back(u"image."_s + QString::fromLatin1(format), bytes);
    }
    // The smallest GIF: one transparent pixel.
    seeds.emplace_back(u"image.gif"_s, QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
                                                  "!\xF9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00"
                                                  "\x01\x00\x00\x02\x02" "D\x01\x00;",
                                                  43));
    // What stb_image reads: TGA of each kind, PSD, HDR.
    const std::pair<TgaKind, QString> kinds[] = {{TgaKind::TrueColour, u"true-colour"_s},
                                                 {TgaKind::Greyscale, u"greyscale"_s},
                                                 {TgaKind::ColourMapped, u"colour-mapped"_s}};
    for (const auto &[kind, name] : kinds) {
        for (bool rle : {false, true}) {
            for (bool version2 : {false, true}) {
                seeds.emplace_back(u"image-%1-%2-%3.tga"_s.arg(name, rle ? u"rle"_s : u"raw"_s,
                                                               version2 ? u"2.0"_s : u"1.0"_s),
                                   tgaFile(image, kind, rle, version2));
            }
        }
    }
    seeds.emplace_back(u"image.psd"_s, psdFile(image));
    seeds.emplace_back(u"image.hdr"_s, hdrFile(image));
    // DDS: 8 × 8 pixels with 4 mip levels in R8G8B8A8_UNORM; a cube map of them; BC1, BC6H_UF16
    // and BC7 of 4 blocks each, blocks of bytes that pick their modes.
    QByteArray rgba;
    for (int pixel = 0; pixel < 64 + 16 + 4 + 1; ++pixel)
        rgba.append(char(pixel * 3)).append(char(pixel * 5)).append(char(pixel * 7)).append(char(pixel));
    seeds.emplace_back(u"image-mips.dds"_s, ddsHeader(8, 8, 4, 28) + rgba);
    seeds.emplace_back(u"image-cube.dds"_s, ddsHeader(8, 8, 4, 28, true) + rgba.repeated(6));
    for (const auto &[name, format, blockBytes] :
         {std::tuple(u"bc1"_s, 71u, 8), std::tuple(u"bc6h"_s, 95u, 16), std::tuple(u"bc7"_s, 98u, 16)}) {
        QByteArray blocks;
        for (int i = 0; i < 4 * blockBytes; ++i)
            blocks.append(char((i * 37 + 11) ^ (i % blockBytes == 0 ? 1 << (i / blockBytes) : 0)));
        seeds.emplace_back(u"image-%1.dds"_s.arg(name), ddsHeader(8, 8, 1, format) + blocks);
    }
    for (const ImageHeader &header : worstImageHeaders())
        seeds.emplace_back(u"worst."_s + QString::fromLatin1(header.format), header.bytes);
    // A short sound of each codec the audio view plays, by libsndfile's encoders.
    const std::pair<int, QString> sounds[] = {
            {SF_FORMAT_WAV | SF_FORMAT_PCM_16, u"sound-pcm16.wav"_s},
            {SF_FORMAT_WAV | SF_FORMAT_FLOAT, u"sound-float.wav"_s},
            {SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, u"sound-ima-adpcm.wav"_s},
            {SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, u"sound-ms-adpcm.wav"_s},
            {SF_FORMAT_OGG | SF_FORMAT_VORBIS, u"sound-vorbis.ogg"_s},
            {SF_FORMAT_OGG | SF_FORMAT_OPUS, u"sound-opus.ogg"_s},
            {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, u"sound.flac"_s},
            {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, u"sound.mp3"_s}};
    for (const auto &[format, name] : sounds)
        seeds.emplace_back(name, testsounds::encodedSound(format, 8000, 2,
                                                          testsounds::tone(8000, 2, 2000)));
    seeds.emplace_back(u"text-utf8"_s, QByteArray("Gr\xC3\xBC\xC3\x9F aus Veltrane.\r\nZeile 2\n"));
    seeds.emplace_back(u"text-windows-1252"_s, QByteArray("Gr\xFC\xDF aus Veltrane.\r\n\x80 5\n"));
    seeds.emplace_back(u"text-marked"_s, QByteArray("\xEF\xBB\xBFmarked \xFF\n"));
    seeds.emplace_back(u"text-utf16"_s,
                       QByteArray("\xFF\xFEG\0r\0\xFC\0\xDF\0\r\0\n\0\x3D\xD8\x00\xDE", 16));
    return seeds;
}

// Each preview seed after a request for it as an image and one as a sound; and requests for
// what lies outside the archive.
std::vector<std::pair<QString, QByteArray>> decoderSeeds()
{
    std::vector<std::pair<QString, QByteArray>> seeds;
    for (const auto &[name, bytes] : previewSeeds()) {
        for (const DecodeRequest::Kind kind : {DecodeRequest::Kind::Image, DecodeRequest::Kind::Sound}) {
            DecodeRequest request{kind, {0, bytes.size()}, u"\\"_s + name, {}};
            request.range.offset = encodeRequest(request).size();
            seeds.emplace_back((kind == DecodeRequest::Kind::Image ? u"image-of-"_s : u"sound-of-"_s) + name,
                               encodeRequest(request) + bytes);
        }
    }
    const QByteArray past = encodeRequest({DecodeRequest::Kind::Image, {0, 1 << 20}, u"past.png"_s, {}});
    seeds.emplace_back(u"range-past-the-end"_s, past);
    seeds.emplace_back(u"request-cut-short"_s, past.left(past.size() - 3));
    return seeds;
}

bool writeSeeds(const QDir &folder, const std::vector<std::pair<QString, QByteArray>> &seeds)
{
    if (!folder.mkpath(u"."_s))
        return false;
    for (const auto &[name, bytes] : seeds) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The image writers' plugins are found as in the tool.
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: make_fuzz_corpus <folder>\n";
        return 2;
    }
    const QDir folder(app.arguments()[1]);
    if (!writeSeeds(QDir(folder.filePath(u"index"_s)), indexSeeds())
        || !writeSeeds(QDir(folder.filePath(u"outputpath"_s)), outputSeeds())
        || !writeSeeds(QDir(folder.filePath(u"preview"_s)), previewSeeds())
        || !writeSeeds(QDir(folder.filePath(u"decoder"_s)), decoderSeeds())) {
        QTextStream(stderr) << "cannot write the seed corpus in " << folder.path() << '\n';
        return 1;
    }
    return 0;
}
