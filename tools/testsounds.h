#pragma once

// Sounds for the tests, made by libsndfile's encoders (libvorbis, libFLAC, LAME) at test time.

#include <QByteArray>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace testsounds {

// A file in memory that libsndfile writes.
struct MemoryFile
{
    QByteArray bytes;
    qint64 position = 0;
};

inline sf_count_t memoryLength(void *file)
{
    return static_cast<MemoryFile *>(file)->bytes.size();
}

inline sf_count_t memorySeek(sf_count_t offset, int whence, void *data)
{
    auto *file = static_cast<MemoryFile *>(data);
    const qint64 base = whence == SEEK_CUR ? file->position
            : whence == SEEK_END           ? file->bytes.size()
                                           : 0;
    if (base + offset < 0)
        return -1;
    file->position = base + offset;
    return file->position;
}

inline sf_count_t memoryRead(void *into, sf_count_t count, void *data)
{
    auto *file = static_cast<MemoryFile *>(data);
    const qint64 got = std::max<qint64>(0, std::min<qint64>(count, file->bytes.size() - file->position));
    std::copy_n(file->bytes.constData() + file->position, got, static_cast<char *>(into));
    file->position += got;
    return got;
}

inline sf_count_t memoryWrite(const void *from, sf_count_t count, void *data)
{
    auto *file = static_cast<MemoryFile *>(data);
    if (file->position + count > file->bytes.size())
        file->bytes.resize(file->position + count);
    std::copy_n(static_cast<const char *>(from), count, file->bytes.data() + file->position);
    file->position += count;
    return count;
}

inline sf_count_t memoryTell(void *file)
{
    return static_cast<MemoryFile *>(file)->position;
}

// The samples, the channels of a frame one after the other, where 1 is full scale, encoded as
// format (libsndfile's: SF_FORMAT_WAV | SF_FORMAT_PCM_16, ...); empty where libsndfile refuses.
inline QByteArray encodedSound(int format, int sampleRate, int channels,
                               const std::vector<float> &samples)
{
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    MemoryFile file;
    SNDFILE *sound = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sound)
        return {};
    // In pieces: libvorbis takes what it is given on the stack.
    const sf_count_t frames = sf_count_t(samples.size()) / channels;
    bool written = true;
    for (sf_count_t frame = 0; written && frame < frames; frame += 4096) {
        const sf_count_t piece = std::min<sf_count_t>(4096, frames - frame);
        written = sf_writef_float(sound, samples.data() + frame * channels, piece) == piece;
    }
    if (sf_close(sound) != 0 || !written)
        return {};
    return file.bytes;
}

// A tone of frequency hertz at half of full scale in the first channel, and at a quarter in the
// others, frames of it.
inline std::vector<float> tone(int sampleRate, int channels, qint64 frames, double hertz = 440)
{
    std::vector<float> samples(std::size_t(frames * channels));
    for (qint64 frame = 0; frame < frames; ++frame) {
        const double value = std::sin(2 * std::numbers::pi * hertz * double(frame) / sampleRate);
        for (int channel = 0; channel < channels; ++channel)
            samples[std::size_t(frame * channels + channel)] =
                    float(value * (channel == 0 ? 0.5 : 0.25));
    }
    return samples;
}

} // namespace testsounds
