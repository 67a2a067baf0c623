// The sound decode of the preview, from an entry of an archive on disk to its samples and
// waveform (readAudioPreview), for a minute of stereo at 44.1 kHz in each codec, beside
// libsndfile decoding the same file from memory into 16-bit samples and nothing more. Then,
// with the peak resident memory's growth meanwhile, the longest sound, whose samples stop at
// the limit, and a WAV header that tells of 4 GiB in an entry of 44 bytes.
//   bench_audio --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
#include "benchmain.h"
#include "boundedentry.h"
#include "testsounds.h"
#include "decode/audiopreview.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Codec
{
    int format;
    const char *name;
};

constexpr std::array<Codec, 4> Codecs{{{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV 16-bit"},
                                       {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "FLAC"},
                                       {SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis"},
                                       {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "MP3"}}};

// A minute of a tone, in each codec, made once.
const QByteArray &minuteOf(int codec)
{
    static const std::vector<QByteArray> files = [] {
        const std::vector<float> samples = testsounds::tone(44100, 2, 44100 * 60);
        std::vector<QByteArray> encoded;
        for (const Codec &codec : Codecs)
            encoded.push_back(testsounds::encodedSound(codec.format, 44100, 2, samples));
        return encoded;
    }();
    return files[std::size_t(codec)];
}

void reportPeak(benchmark::State &state, qint64 startKiB)
{
#ifdef Q_OS_LINUX
    state.counters["peak_growth_MiB"] = double(statusKiB("VmHWM") - startKiB) / 1024;
#else
    Q_UNUSED(state)
    Q_UNUSED(startKiB)
#endif
}

qint64 residentKiB()
{
#ifdef Q_OS_LINUX
    resetPeakResident();
    return statusKiB("VmRSS");
#else
    return 0;
#endif
}

void BM_DecodeForPreview(benchmark::State &state)
{
    const int codec = int(state.range(0));
    state.SetLabel(Codecs[std::size_t(codec)].name);
    QTemporaryDir dir(benchFolderPattern(u"bench_audio"_s));
    const QString archive = dir.filePath(u"sounds.arc"_s);
    for (auto _ : state) {
        state.PauseTiming();
        auto entry = boundedEntry(archive, minuteOf(codec), 0, AudioReadLimit, {});
        state.ResumeTiming();
        const std::optional<AudioPreview> sound = readAudioPreview(*entry);
        if (!sound || sound->playableFrames() < 44100 * 59) {
            state.SkipWithError("not decoded");
            return;
        }
        benchmark::DoNotOptimize(sound->pcm.constData());
    }
}
BENCHMARK(BM_DecodeForPreview)->DenseRange(0, int(Codecs.size()) - 1)->Unit(benchmark::kMillisecond)
        ->UseRealTime();

void BM_LibsndfileAlone(benchmark::State &state)
{
    const int codec = int(state.range(0));
    state.SetLabel(Codecs[std::size_t(codec)].name);
    for (auto _ : state) {
        testsounds::MemoryFile file{minuteOf(codec)};
        SF_VIRTUAL_IO io{testsounds::memoryLength, testsounds::memorySeek, testsounds::memoryRead,
                         testsounds::memoryWrite, testsounds::memoryTell};
        SF_INFO info{};
        SNDFILE *sound = sf_open_virtual(&io, SFM_READ, &info, &file);
        if (!sound) {
            state.SkipWithError("not opened");
            return;
        }
        std::vector<short> samples(std::size_t(44100 * 61 * 2));
        const sf_count_t frames = sf_readf_short(sound, samples.data(), 44100 * 61);
        sf_close(sound);
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(BM_LibsndfileAlone)->DenseRange(0, int(Codecs.size()) - 1)->Unit(benchmark::kMillisecond)
        ->UseRealTime();

// The header of an 8-bit WAV of one channel at 8000 Hz, telling of dataBytes.
QByteArray wavHeader(quint32 dataBytes)
{
    QByteArray header("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\0\0\0\0",
                      44);
    qToLittleEndian(dataBytes + 36, header.data() + 4);
    qToLittleEndian(dataBytes, header.data() + 40);
    return header;
}

// 90 million samples, beyond the limit's 64 Mi: decoded up to there.
void BM_LongestSound(benchmark::State &state)
{
    QTemporaryDir dir(benchFolderPattern(u"bench_audio"_s));
    const QString archive = dir.filePath(u"long.arc"_s);
    const qint32 samples = 90'000'000;
    qint64 startKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto entry = boundedEntry(archive, wavHeader(quint32(samples)), 44 + samples,
                                  AudioReadLimit, {});
        startKiB = residentKiB();
        state.ResumeTiming();
        const std::optional<AudioPreview> sound = readAudioPreview(*entry);
        if (!sound || sound->pcm.size() != AudioPcmLimit) {
            state.SkipWithError("not cut at the limit");
            return;
        }
    }
    reportPeak(state, startKiB);
}
BENCHMARK(BM_LongestSound)->Unit(benchmark::kMillisecond)->UseRealTime();

// A header that tells of 4 GiB in an entry of its own 44 bytes.
void BM_HeaderOfFourGiB(benchmark::State &state)
{
    QTemporaryDir dir(benchFolderPattern(u"bench_audio"_s));
    const QString archive = dir.filePath(u"told.arc"_s);
    qint64 startKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto entry = boundedEntry(archive, wavHeader(0xFFFFFFD0u), 0, AudioReadLimit, {});
        startKiB = residentKiB();
        state.ResumeTiming();
        const std::optional<AudioPreview> sound = readAudioPreview(*entry);
        benchmark::DoNotOptimize(sound);
    }
    reportPeak(state, startKiB);
}
BENCHMARK(BM_HeaderOfFourGiB)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

VELTRANE_BENCHMARK_MAIN()
