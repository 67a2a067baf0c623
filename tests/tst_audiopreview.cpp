#include "boundedentry.h"
#include "testsounds.h"
#include "decode/audiopreview.h"
#include "decode/audiosignature.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <stop_token>

using namespace Qt::StringLiterals;
using testsounds::encodedSound;
using testsounds::tone;

namespace {

QByteArray littleEndian16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The header of a WAV file of PCM (format 1) or floats (3) as a hostile or a broken one may
// tell of it: its RIFF size and its data size as given, whatever follows.
QByteArray wavHeader(int channels, int sampleRate, int bits, quint32 dataBytes,
                     quint16 format = 1, quint32 riffBytes = 0)
{
    const int blockAlign = channels * bits / 8;
    return "RIFF" + littleEndian32(riffBytes ? riffBytes : dataBytes + 36) + "WAVE" + "fmt "
            + littleEndian32(16) + littleEndian16(format) + littleEndian16(quint16(channels))
            + littleEndian32(quint32(sampleRate))
            + littleEndian32(quint32(qint64(sampleRate) * blockAlign))
            + littleEndian16(quint16(blockAlign)) + littleEndian16(quint16(bits)) + "data"
            + littleEndian32(dataBytes);
}

const qint16 *samplesOf(const AudioPreview &sound)
{
    return reinterpret_cast<const qint16 *>(sound.pcm.constData());
}

// The largest magnitude of a channel's samples.
int loudestOf(const AudioPreview &sound, int channel)
{
    int loudest = 0;
    for (qint64 frame = 0; frame < sound.playableFrames(); ++frame)
        loudest = std::max(loudest, std::abs(int(samplesOf(sound)[frame * sound.channels + channel])));
    return loudest;
}

} // namespace

// The sound decode as the preview runs it, on the device its thread reads: what each codec
// gives, what it tells and when, how far it goes, and what a broken or hostile file says.
class tst_AudioPreview final : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void containerByTheFirstBytes_data();
    void containerByTheFirstBytes();
    void everyCodec_data();
    void everyCodec();
    void recognisedBeforeItIsDecoded();
    void waveformAcrossTheSound();
    void notASound_data();
    void notASound();
    void cannotBePlayed_data();
    void cannotBePlayed();
    void cutShort_data();
    void cutShort();
    void samplesBeyondFullScaleAreClipped();
    void longSoundStopsAtThePcmLimit();
    void stopEndsTheDecode();

private:
    // The entry, all of entry, or size bytes of zeros after it, in an archive of its own.
    std::unique_ptr<BoundedEntryDevice> device(const QByteArray &entry, qint32 size = 0,
                                               std::stop_token stop = {});

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_AudioPreview::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

std::unique_ptr<BoundedEntryDevice> tst_AudioPreview::device(const QByteArray &entry, qint32 size,
                                                             std::stop_token stop)
{
    return boundedEntry(m_dir->filePath(u"game.arc"_s), entry, size, AudioReadLimit, std::move(stop));
}

void tst_AudioPreview::containerByTheFirstBytes_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<AudioContainer>("container");

    // MPEG 1 layer III, 128 kbit/s at 44.1 kHz: frames of 417 bytes.
    const QByteArray frameHeader = QByteArray::fromHex("fffb9000");
    const QByteArray frame = frameHeader + QByteArray(413, '\0');
    QTest::newRow("WAV") << wavHeader(1, 8000, 16, 0) << AudioContainer::Wav;
    QTest::newRow("RIFF of another type") << "RIFF\x04\0\0\0AVI " + QByteArray(8, '\0')
                                          << AudioContainer::None;
    QTest::newRow("Ogg page") << QByteArray("OggS\0\x02", 6) << AudioContainer::Ogg;
    QTest::newRow("FLAC stream") << QByteArray("fLaC\0\0\0\x22") << AudioContainer::Flac;
    QTest::newRow("MP3 with an ID3v2 tag") << QByteArray("ID3\x04\0\0\0\0\0\0", 10)
                                           << AudioContainer::Mp3;
    QTest::newRow("MP3 of two frames") << frame + frameHeader << AudioContainer::Mp3;
    QTest::newRow("one frame header alone") << frame << AudioContainer::None;
    QTest::newRow("second frame of another rate") << frame + QByteArray::fromHex("fffb9400")
                                                  << AudioContainer::None;
    QTest::newRow("layer II frames") << QByteArray::fromHex("fffd9000") + QByteArray(413, '\0')
                    + QByteArray::fromHex("fffd9000")
                                     << AudioContainer::None;
    QTest::newRow("free bitrate") << QByteArray::fromHex("fffb0000") + QByteArray::fromHex("fffb0000")
                                  << AudioContainer::None;
    QTest::newRow("text") << QByteArray("Hello, modders") << AudioContainer::None;
    QTest::newRow("empty") << QByteArray() << AudioContainer::None;
    QTest::newRow("RIFF cut short") << QByteArray("RIFF\0\0") << AudioContainer::None;
}

void tst_AudioPreview::containerByTheFirstBytes()
{
    QFETCH(QByteArray, start);
    QFETCH(AudioContainer, container);
    QCOMPARE(audioContainer(start), container);
}

void tst_AudioPreview::everyCodec_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("codec");
    // How far the length may be from the frames encoded: lossy codecs pad to whole blocks.
    QTest::addColumn<int>("lengthTolerance");
    // How far a sample may be from the tone encoded, in 16-bit steps.
    QTest::addColumn<int>("sampleTolerance");

    QTest::newRow("WAV, 8-bit PCM") << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 11025 << 1
                                    << u"WAV, 8-bit PCM"_s << 0 << 256;
    QTest::newRow("WAV, 16-bit PCM, mono") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 8000 << 1
                                           << u"WAV, 16-bit PCM"_s << 0 << 1;
    QTest::newRow("WAV, 16-bit PCM, stereo") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100 << 2
                                             << u"WAV, 16-bit PCM"_s << 0 << 1;
    QTest::newRow("WAV, 24-bit PCM, 5.1") << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 48000 << 6
                                          << u"WAV, 24-bit PCM"_s << 0 << 1;
    QTest::newRow("WAV, 32-bit float") << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 48000 << 2
                                       << u"WAV, 32-bit float"_s << 0 << 1;
    QTest::newRow("WAV, 64-bit float") << (SF_FORMAT_WAV | SF_FORMAT_DOUBLE) << 22050 << 1
                                       << u"WAV, 64-bit float"_s << 0 << 1;
    QTest::newRow("WAV, IMA ADPCM") << (SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM) << 22050 << 2
                                    << u"WAV, IMA ADPCM"_s << 2041 << 2000;
    QTest::newRow("WAV, Microsoft ADPCM") << (SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM) << 22050 << 1
                                          << u"WAV, Microsoft ADPCM"_s << 1017 << 2000;
    QTest::newRow("Ogg Vorbis") << (SF_FORMAT_OGG | SF_FORMAT_VORBIS) << 44100 << 2
                                << u"Ogg Vorbis"_s << 0 << 2000;
    // At libsndfile's bitrate, Opus overshoots a pure tone by a quarter.
    QTest::newRow("Ogg Opus") << (SF_FORMAT_OGG | SF_FORMAT_OPUS) << 48000 << 1 << u"Ogg Opus"_s
                              << 0 << 4500;
    QTest::newRow("FLAC, 16-bit") << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 44100 << 2
                                  << u"FLAC, 16-bit"_s << 0 << 1;
    QTest::newRow("FLAC, 24-bit") << (SF_FORMAT_FLAC | SF_FORMAT_PCM_24) << 96000 << 1
                                  << u"FLAC, 24-bit"_s << 0 << 1;
    QTest::newRow("MP3, stereo") << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << 44100 << 2
                                 << u"MP3"_s << 0 << 2000;
    QTest::newRow("MP3, mono, MPEG 2") << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III) << 22050
                                       << 1 << u"MP3"_s << 0 << 2000;
}

void tst_AudioPreview::everyCodec()
{
    QFETCH(int, format);
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(QString, codec);
    QFETCH(int, lengthTolerance);
    QFETCH(int, sampleTolerance);

    // A second and a half of a tone.
    const qint64 frames = sampleRate * 3 / 2;
    const std::vector<float> encoded = tone(sampleRate, channels, frames);
    const QByteArray file = encodedSound(format, sampleRate, channels, encoded);
    QVERIFY(!file.isEmpty());
    const auto entry = device(file);
    QVERIFY(entry);
    const std::optional<AudioPreview> sound = readAudioPreview(*entry);
    QVERIFY(sound);
    QCOMPARE(sound->problem, QString());
    QCOMPARE(sound->codec, codec);
    QCOMPARE(sound->sampleRate, sampleRate);
    QCOMPARE(sound->channels, channels);
    QVERIFY2(std::abs(sound->frames - frames) <= lengthTolerance, qPrintable(QString::number(sound->frames)));
    QCOMPARE(sound->playableFrames(), sound->frames);
    QVERIFY(!sound->failure);

    if (sampleTolerance <= 1) {
        for (qint64 sample = 0; sample < frames * channels; ++sample) {
            const int expected = int(encoded[std::size_t(sample)] * 32767.0f);
            if (std::abs(samplesOf(*sound)[sample] - expected) > sampleTolerance)
                QFAIL(qPrintable(u"sample %1 is %2, not %3"_s.arg(sample)
                                         .arg(samplesOf(*sound)[sample])
                                         .arg(expected)));
        }
    }
    // The first channel at half of full scale, the others at a quarter, whatever the codec.
    for (int channel = 0; channel < channels; ++channel) {
        const int expected = channel == 0 ? 16383 : 8191;
        QVERIFY2(std::abs(loudestOf(*sound, channel) - expected) <= sampleTolerance,
                 qPrintable(u"channel %1 reaches %2"_s.arg(channel).arg(loudestOf(*sound, channel))));
    }
}

void tst_AudioPreview::recognisedBeforeItIsDecoded()
{
    const auto entry = device(encodedSound(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 32000, 1,
                                           tone(32000, 1, 64000)));
    QVERIFY(entry);
    std::vector<AudioPreview> told;
    const std::optional<AudioPreview> sound =
            readAudioPreview(*entry, [&told](const AudioPreview &preview) { told.push_back(preview); });
    QVERIFY(sound);
    QCOMPARE(told.size(), 1u);
    QCOMPARE(told[0].codec, u"Ogg Vorbis"_s);
    QCOMPARE(told[0].sampleRate, 32000);
    QCOMPARE(told[0].channels, 1);
    QCOMPARE(told[0].frames, 64000);
    QVERIFY(told[0].pcm.isEmpty());
    QVERIFY(told[0].waveform.isEmpty());
    QCOMPARE(sound->playableFrames(), 64000);
}

void tst_AudioPreview::waveformAcrossTheSound()
{
    // Silence, then a loud tone, then a soft one, in equal thirds; two channels.
    const int rate = 8000;
    const qint64 third = WaveformPeaks * 10;
    std::vector<float> samples(std::size_t(third * 2), 0.0f);
    for (float level : {0.9f, 0.1f}) {
        const std::vector<float> part = tone(rate, 2, third, 1000);
        for (float sample : part)
            samples.push_back(sample * 2 * level);
    }
    const auto entry = device(encodedSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 2, samples));
    QVERIFY(entry);
    const std::optional<AudioPreview> sound = readAudioPreview(*entry);
    QVERIFY(sound);
    QCOMPARE(sound->waveform.size(), WaveformPeaks);
    const auto peakAt = [&](double where) {
        return sound->waveform[qsizetype(where * WaveformPeaks)];
    };
    QCOMPARE(peakAt(0.1), (WaveformPeak{0, 0}));
    QVERIFY(peakAt(0.5).high > 29000 && peakAt(0.5).low < -29000);
    QVERIFY(peakAt(0.9).high > 3000 && peakAt(0.9).high < 3400);
    QVERIFY(peakAt(0.9).low < -3000 && peakAt(0.9).low > -3400);

    // A sound shorter than the waveform: a peak for each frame.
    const auto shortEntry =
            device(encodedSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 1, {0.5f, -0.25f, 0.0f}));
    QVERIFY(shortEntry);
    const std::optional<AudioPreview> shortSound = readAudioPreview(*shortEntry);
    QVERIFY(shortSound);
    QCOMPARE(shortSound->waveform,
             (QList<WaveformPeak>{{16383, 16383}, {-8191, -8191}, {0, 0}}));
}

void tst_AudioPreview::notASound_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<qint32>("size");

    QTest::newRow("text") << QByteArray("A line of text\r\n") << 0;
    QTest::newRow("PNG") << QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("bytes that look like one MPEG frame") << QByteArray::fromHex("fffb9000") << 4096;
}

void tst_AudioPreview::notASound()
{
    QFETCH(QByteArray, entry);
    QFETCH(qint32, size);
    const auto device = this->device(entry, size);
    QVERIFY(device);
    QVERIFY(!readAudioPreview(*device));
}

void tst_AudioPreview::cannotBePlayed_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<qint32>("size");
    QTest::addColumn<QString>("problem");

    QTest::newRow("WAV of 300 channels")
            << wavHeader(300, 44100, 16, 6000) + QByteArray(6000, '\0') << 0
            << u"This sound cannot be played: it has 300 channels, and at most 8 are played."_s;
    QTest::newRow("WAV of 2 GHz")
            << wavHeader(1, 2000000000, 16, 1000) + QByteArray(1000, '\0') << 0
            << u"This sound cannot be played: its sample rate of 2000000000 Hz is beyond what sound outputs play."_s;
    QTest::newRow("WAV without samples") << wavHeader(2, 44100, 16, 0) << 0
                                         << u"This sound cannot be played: it holds no samples."_s;
    QTest::newRow("WAV header alone, telling of 4 GiB")
            << wavHeader(2, 44100, 16, 0xFFFFFFF0) << 0
            << u"This sound cannot be played: it holds no samples."_s;
    QTest::newRow("WAV without its format")
            << "RIFF" + littleEndian32(100) + "WAVEdata" + littleEndian32(100) + QByteArray(100, '\x7f')
            << 0 << u"This sound cannot be played: Error in WAV file. No 'data' chunk marker."_s;
    QTest::newRow("Ogg page of nothing")
            << QByteArray("OggS\0\x02", 6) + QByteArray(200, '\x55') << 0
            << u"This sound cannot be played: File contains data in an unimplemented format."_s;
    QTest::newRow("FLAC without its stream info") << QByteArray("fLaC") + QByteArray(60, '\xff') << 0
            << u"This sound cannot be played: unknown error in flac decoder."_s;
    QTest::newRow("ID3 tag alone") << QByteArray("ID3\x04\0\0\0\0\0\x10", 10) + QByteArray(16, '\0')
                                   << 0 << u"This sound cannot be played: Format not recognised."_s;
}

void tst_AudioPreview::cannotBePlayed()
{
    QFETCH(QByteArray, entry);
    QFETCH(qint32, size);
    QFETCH(QString, problem);
    const auto device = this->device(entry, size);
    QVERIFY(device);
    const std::optional<AudioPreview> sound = readAudioPreview(*device);
    QVERIFY(sound);
    QCOMPARE(sound->problem, problem);
    QCOMPARE(sound->playableFrames(), 0);
    QVERIFY(sound->waveform.isEmpty());
    // What a header tells is taken for the samples only as far as the entry goes.
    QVERIFY(sound->pcm.capacity() <= qMax(qsizetype(entry.size()) * 4, 16 * 1024));
}

void tst_AudioPreview::cutShort_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("problem");

    QTest::newRow("WAV") << (SF_FORMAT_WAV | SF_FORMAT_PCM_16)
                         << u"The file is cut short: the first 0:01.7 can be played."_s;
    QTest::newRow("FLAC") << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16)
                          << u"The file is cut short: the first 0:01.6 of the 0:03.5 it tells of can be played."_s;
    QTest::newRow("MP3") << (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)
                         << u"The file is cut short: the first 0:01.6 of the 0:03.5 it tells of can be played."_s;
    // libsndfile reads the length of an Ogg stream from its last page, which is gone; of a
    // cut one it plays less than is there, here nothing.
    QTest::newRow("Ogg Vorbis") << (SF_FORMAT_OGG | SF_FORMAT_VORBIS)
                                << u"This sound cannot be played: the file is damaged or cut short."_s;
}

void tst_AudioPreview::cutShort()
{
    QFETCH(int, format);
    QFETCH(QString, problem);
    // Three seconds and a half, cut at a half. A tone, which codecs do not pack as they pack
    // silence.
    const QByteArray file = encodedSound(format, 44100, 2, tone(44100, 2, 44100 * 7 / 2));
    QVERIFY(!file.isEmpty());
    const auto entry = device(file.first(file.size() / 2));
    QVERIFY(entry);
    const std::optional<AudioPreview> sound = readAudioPreview(*entry);
    QVERIFY(sound);
    QCOMPARE(sound->problem, problem);
    QCOMPARE(sound->playableFrames() > 0, problem.startsWith(u"The file is cut short"_s));
}

void tst_AudioPreview::samplesBeyondFullScaleAreClipped()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const std::vector<float> samples{2.0f, -2.0f, infinity, -infinity, nan, 1.0f, -1.0f, 0.5f};
    QByteArray file = wavHeader(1, 8000, 32, quint32(samples.size() * 4), 3);
    file.append(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 4));
    const auto entry = device(file);
    QVERIFY(entry);
    const std::optional<AudioPreview> sound = readAudioPreview(*entry);
    QVERIFY(sound);
    QCOMPARE(sound->playableFrames(), qint64(samples.size()));
    const std::vector<qint16> played(samplesOf(*sound), samplesOf(*sound) + samples.size());
    QCOMPARE(played, (std::vector<qint16>{32767, -32767, 32767, -32767, -32767, 32767, -32767, 16383}));
}

void tst_AudioPreview::longSoundStopsAtThePcmLimit()
{
    // 8-bit mono at 8000 Hz, of 90 million samples: more than the limit's 64 Mi samples of 16
    // bits. The zeros after the header are not written.
    const qint32 samples = 90'000'000;
    const auto entry = device(wavHeader(1, 8000, 8, quint32(samples)), 44 + samples);
    QVERIFY(entry);
    const std::optional<AudioPreview> sound = readAudioPreview(*entry);
    QVERIFY(sound);
    QCOMPARE(sound->pcm.size(), AudioPcmLimit);
    QCOMPARE(sound->frames, samples);
    QCOMPARE(sound->problem, u"Only the first 2:19:48.6 of the 3:07:30.0 it tells of can be played: "
                             "a sound is played up to 128 MiB."_s);
}

void tst_AudioPreview::stopEndsTheDecode()
{
    std::stop_source stop;
    const auto entry = device(encodedSound(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2,
                                           tone(44100, 2, 44100)),
                              0, stop.get_token());
    QVERIFY(entry);
    int told = 0;
    const std::optional<AudioPreview> sound = readAudioPreview(*entry, [&](const AudioPreview &) {
        ++told;
        stop.request_stop();
    });
    QCOMPARE(told, 1);
    QVERIFY(!sound);
}

QTEST_GUILESS_MAIN(tst_AudioPreview)
#include "tst_audiopreview.moc"
