#include "decode/audiopreview.h"

#include "core/preview/boundedentrydevice.h"
#include "decode/audiolength.h"
#include "decode/audiosignature.h"
#include "decode/waveform.h"

#include <QMutex>
#include <QtEndian>

#include <sndfile.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// libsndfile reading the entry: its file is the device.
sf_count_t deviceLength(void *device)
{
    return static_cast<BoundedEntryDevice *>(device)->size();
}

sf_count_t deviceSeek(sf_count_t offset, int whence, void *data)
{
    auto *device = static_cast<BoundedEntryDevice *>(data);
    const qint64 base = whence == SEEK_CUR ? device->pos() : whence == SEEK_END ? device->size() : 0;
    if (offset > device->size() || offset < -device->size() || base + offset < 0
        || !device->seek(base + offset))
        return -1;
    return device->pos();
}

sf_count_t deviceRead(void *into, sf_count_t count, void *data)
{
    // A failed read is the end of the file to the decoder: the device tells why.
    return std::max<qint64>(0, static_cast<BoundedEntryDevice *>(data)->read(
                                       static_cast<char *>(into), count));
}

sf_count_t deviceWrite(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t deviceTell(void *device)
{
    return static_cast<BoundedEntryDevice *>(device)->pos();
}

struct SndfileCloser
{
    void operator()(SNDFILE *file) const { sf_close(file); }
};
using Sndfile = std::unique_ptr<SNDFILE, SndfileCloser>;

// libsndfile's description of a failure, without the "Error : " some of them start with.
QString decoderText(const char *description)
{
    QString text = QString::fromUtf8(description);
    if (text.startsWith(u"Error : "_s))
        text.remove(0, 8);
    return text;
}

// libsndfile keeps the reason a file could not be opened in one place for all threads until
// the next open fails: an open and the reading of its reason go together.
Sndfile openSound(BoundedEntryDevice &entry, SF_INFO &info, QString &whyNot)
{
    static SF_VIRTUAL_IO io{deviceLength, deviceSeek, deviceRead, deviceWrite, deviceTell};
    static QMutex opening;
    const QMutexLocker locked(&opening);
    Sndfile file(sf_open_virtual(&io, SFM_READ, &info, &entry));
    if (!file) {
        // In the user's words where libsndfile's are about files in general: the file it is
        // given here can only end early.
        switch (sf_error(nullptr)) {
        case SF_ERR_SYSTEM:
        case SF_ERR_MALFORMED_FILE: whyNot = u"the file is damaged or cut short."_s; break;
        case SF_ERR_UNSUPPORTED_ENCODING: whyNot = u"its codec is not one that is played."_s; break;
        default: whyNot = decoderText(sf_strerror(nullptr)); break;
        }
    }
    return file;
}

QString subtypeName(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8: return u"8-bit PCM"_s;
    case SF_FORMAT_PCM_16: return u"16-bit PCM"_s;
    case SF_FORMAT_PCM_24: return u"24-bit PCM"_s;
    case SF_FORMAT_PCM_32: return u"32-bit PCM"_s;
    case SF_FORMAT_FLOAT: return u"32-bit float"_s;
    case SF_FORMAT_DOUBLE: return u"64-bit float"_s;
    case SF_FORMAT_IMA_ADPCM: return u"IMA ADPCM"_s;
    case SF_FORMAT_MS_ADPCM: return u"Microsoft ADPCM"_s;
    case SF_FORMAT_ULAW: return u"μ-law"_s;
    case SF_FORMAT_ALAW: return u"A-law"_s;
    case SF_FORMAT_GSM610: return u"GSM 6.10"_s;
    }
    SF_FORMAT_INFO described{};
    described.format = format & SF_FORMAT_SUBMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &described, sizeof described) == 0)
        return QString::fromUtf8(described.name);
    return u"codec %1"_s.arg(format & SF_FORMAT_SUBMASK, 4, 16, QChar(u'0'));
}

// The codec as the format line names it; empty for a kind of file the view does not play.
QString codecName(int format)
{
    const int subtype = format & SF_FORMAT_SUBMASK;
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV: return u"WAV, "_s + subtypeName(format);
    case SF_FORMAT_FLAC: return u"FLAC, "_s + subtypeName(format).chopped(4);  // no " PCM"
    case SF_FORMAT_OGG:
        return subtype == SF_FORMAT_VORBIS ? u"Ogg Vorbis"_s
                : subtype == SF_FORMAT_OPUS ? u"Ogg Opus"_s
                                            : u"Ogg, "_s + subtypeName(format);
    case SF_FORMAT_MPEG:
        return subtype == SF_FORMAT_MPEG_LAYER_III ? u"MP3"_s
                : subtype == SF_FORMAT_MPEG_LAYER_II ? u"MPEG audio layer II"_s
                                                     : u"MPEG audio layer I"_s;
    }
    return {};
}

// The sample in 16 bits, from libsndfile's floating point, where 1 is full scale. Whatever a
// file holds, NaN and infinities included.
qint16 sample16(float value)
{
    if (!(value > -1.0f))
        return -32767;
    if (!(value < 1.0f))
        return 32767;
    return qint16(value * 32767.0f);
}

QString cannotBePlayed(const QString &why)
{
    return u"This sound cannot be played: %1"_s.arg(why);
}

// How many bytes a WAV file's header tells it holds, the header included.
qint64 toldWavBytes(QByteArrayView start)
{
    return qint64(qFromLittleEndian<quint32>(start.constData() + 4)) + 8;
}

} // namespace

AudioPreview unreadableAudio(AudioPreview told, const Failure &failure)
{
    told.pcm.clear();
    told.waveform.clear();
    told.problem = cannotBePlayed(failure.description);
    told.failure = failure;
    return told;
}

std::optional<AudioPreview>
readAudioPreview(BoundedEntryDevice &entry,
                 const std::function<void(const AudioPreview &)> &recognised)
{
    if (!entry.seek(0))
        return std::nullopt;
    const QByteArray start = entry.peek(AudioSignatureBytes);
    if (entry.stopRequested())
        return std::nullopt;
    if (entry.failure())
        return unreadableAudio({}, *entry.failure());
    const AudioContainer container = audioContainer(start);
    if (container == AudioContainer::None)
        return std::nullopt;

    AudioPreview preview;
    SF_INFO info{};
    QString whyNot;
    const Sndfile file = openSound(entry, info, whyNot);
    if (entry.stopRequested())
        return std::nullopt;
    if (entry.failure())
        return unreadableAudio(std::move(preview), *entry.failure());
    if (!file) {
        preview.problem = cannotBePlayed(whyNot);
        return preview;
    }
    preview.codec = codecName(info.format);
    preview.sampleRate = info.samplerate;
    preview.channels = info.channels;
    if (info.frames > 0 && info.frames < SF_COUNT_MAX)
        preview.frames = info.frames;
    if (preview.codec.isEmpty()) {
        preview.problem = cannotBePlayed(u"it is no WAV, Ogg, FLAC or MP3 file."_s);
        return preview;
    }
    if (info.channels < 1 || info.channels > AudioChannelLimit) {
        preview.problem = cannotBePlayed(
                u"it has %1 channels, and at most %2 are played."_s.arg(info.channels)
                        .arg(AudioChannelLimit));
        return preview;
    }
    if (info.samplerate < 1 || info.samplerate > 768000) {
        preview.problem = cannotBePlayed(
                u"its sample rate of %1 Hz is beyond what sound outputs play."_s.arg(
                        info.samplerate));
        return preview;
    }
    if (recognised)
        recognised(preview);

    const qint64 frameBytes = 2 * qint64(info.channels);
    const qint64 framesPlayed = AudioPcmLimit / frameBytes;
    // As much as the file tells of, where that is within the limit, in one allocation; but
    // not more than 64 bytes of samples for each byte of the entry, more than any codec packs
    // into a byte of a sound that is not silence: a header may tell of anything.
    if (preview.frames > 0)
        preview.pcm.reserve(std::min(std::min(preview.frames, framesPlayed) * frameBytes,
                                     entry.size() * 64));
    constexpr sf_count_t ChunkFrames = 4096;
    std::vector<float> chunk(std::size_t(ChunkFrames * info.channels));
    qint64 decoded = 0;
    bool cutAtLimit = false;
    while (true) {
        const sf_count_t want = std::min<qint64>(ChunkFrames, framesPlayed - decoded);
        if (want == 0) {
            // A sound that ends just there is not cut.
            float one[AudioChannelLimit];
            cutAtLimit = sf_readf_float(file.get(), one, 1) > 0;
            break;
        }
        const sf_count_t got = sf_readf_float(file.get(), chunk.data(), want);
        if (got <= 0)
            break;
        const qsizetype at = preview.pcm.size();
        preview.pcm.resize(at + qsizetype(got * frameBytes));
        auto *samples = reinterpret_cast<qint16 *>(preview.pcm.data() + at);
        std::transform(chunk.cbegin(), chunk.cbegin() + got * info.channels, samples, sample16);
        decoded += got;
        if (entry.stopRequested())
            return std::nullopt;
    }
    if (entry.stopRequested())
        return std::nullopt;
    if (entry.failure())
        return unreadableAudio(std::move(preview), *entry.failure());
    preview.pcm.squeeze();
    preview.waveform = waveformPeaks(preview.pcm, info.channels, WaveformPeaks);

    const QString played = audioLength(decoded, info.samplerate);
    const QString told = preview.frames > decoded
            ? u" of the %1 it tells of"_s.arg(audioLength(preview.frames, info.samplerate))
            : QString();
    const bool damaged = sf_error(file.get()) != SF_ERR_NO_ERROR;
    // An Ogg stream tells its length on its last page, which a cut one lacks.
    const bool cut = !told.isEmpty()
            || (container == AudioContainer::Wav && toldWavBytes(start) > entry.size())
            || (container == AudioContainer::Ogg && info.frames == SF_COUNT_MAX);
    if (decoded == 0) {
        preview.problem = cannotBePlayed(damaged || cut ? u"the file is damaged or cut short."_s
                                                        : u"it holds no samples."_s);
    } else if (cutAtLimit || entry.limitReached()) {
        preview.problem = u"Only the first %1%2 can be played: a sound is played up to %3 MiB."_s
                                  .arg(played, told)
                                  .arg(AudioPcmLimit >> 20);
    } else if (cut) {
        preview.problem = u"The file is cut short: the first %1%2 can be played."_s.arg(played, told);
    } else if (damaged) {
        preview.problem = u"The file is damaged after the first %1, which can be played."_s.arg(played);
    }
    return preview;
}
