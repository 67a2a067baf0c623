#include "decode/audiosignature.h"

#include <array>
#include <optional>

namespace {

// The length in bytes of the MPEG audio layer III frame whose header is at the start of bytes,
// with the header's version and sample rate bits, which the next frame's repeat; none where no
// such header is there.
struct FrameHeader
{
    qsizetype length = 0;
    unsigned versionAndRate = 0;
};

std::optional<FrameHeader> layer3Frame(QByteArrayView bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const quint32 header = quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16
            | quint32(quint8(bytes[2])) << 8 | quint8(bytes[3]);
    const unsigned sync = header >> 21;
    const unsigned version = (header >> 19) & 3;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
    const unsigned layer = (header >> 17) & 3;     // 1 layer III
    const unsigned bitrateIndex = (header >> 12) & 15;
    const unsigned rateIndex = (header >> 10) & 3;
    const unsigned padding = (header >> 9) & 1;
    if (sync != 0x7FF || version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15
        || rateIndex == 3)
        return std::nullopt;
    static constexpr std::array<int, 15> mpeg1Kbits{0,   32,  40,  48,  56,  64,  80, 96,
                                                    112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> mpeg2Kbits{0,  8,  16, 24,  32,  40,  48, 56,
                                                    64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> mpeg1Rates{44100, 48000, 32000};
    const int rate = mpeg1Rates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const int kbits = (version == 3 ? mpeg1Kbits : mpeg2Kbits)[bitrateIndex];
    // A frame holds 1152 samples in MPEG 1, 576 in the others.
    const int samplesPerByte = version == 3 ? 144 : 72;
    return FrameHeader{samplesPerByte * kbits * 1000 / rate + qsizetype(padding),
                       header & 0x180C00};
}

} // namespace

AudioContainer audioContainer(QByteArrayView start)
{
    if (start.size() >= 12 && start.first(4) == "RIFF" && start.sliced(8, 4) == "WAVE")
        return AudioContainer::Wav;
    if (start.startsWith("OggS"))
        return AudioContainer::Ogg;
    if (start.startsWith("fLaC"))
        return AudioContainer::Flac;
    if (start.startsWith("ID3"))
        return AudioContainer::Mp3;
    const std::optional<FrameHeader> first = layer3Frame(start);
    if (!first)
        return AudioContainer::None;
    const std::optional<FrameHeader> second = layer3Frame(start.sliced(std::min(first->length,
                                                                               start.size())));
    return second && second->versionAndRate == first->versionAndRate ? AudioContainer::Mp3
                                                                     : AudioContainer::None;
}
