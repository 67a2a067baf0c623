#pragma once

#include "core/failure.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class BoundedEntryDevice;

// The softest and the loudest sample of a stretch of a sound, of all its channels.
struct WaveformPeak
{
    qint16 low = 0;
    qint16 high = 0;

    friend bool operator==(const WaveformPeak &, const WaveformPeak &) = default;
};

// What the audio view plays and shows of an entry that is a sound file: WAV, Ogg, FLAC or MP3,
// decoded by libsndfile.
struct AudioPreview
{
    QString codec;       // "WAV, 16-bit PCM", "Ogg Vorbis", "FLAC, 24-bit", "MP3", ...
    int sampleRate = 0;  // frames a second
    int channels = 0;
    qint64 frames = -1;  // the length the file tells of, in frames; -1 where it tells none
    // What can be played: 16-bit signed samples, the channels of a frame one after the other,
    // in the machine's byte order; empty while it is only recognised, or where none can be.
    QByteArray pcm;
    QList<WaveformPeak> waveform;  // over pcm, evenly, first to last; at most WaveformPeaks
    QString problem;  // why none or only part of it can be played; empty where all of it can
    std::optional<Failure> failure;  // the archive could not be read

    qint64 playableFrames() const { return channels > 0 ? pcm.size() / (2 * channels) : 0; }
};

// The most memory a sound's samples take once decoded: 12 minutes and 40 seconds of 16-bit
// stereo at 44.1 kHz (25 minutes of mono). A longer sound is played up to there.
constexpr qint64 AudioPcmLimit = qint64(128) << 20;

// How much of an entry the decoder may read, all its reads counted: what the longest sound
// played takes uncompressed at 64 bits a sample, with 1 MiB to spare for headers and for the
// decoders that look for the length at the end.
constexpr qint64 AudioReadLimit = 4 * AudioPcmLimit + (qint64(1) << 20);

// The peaks of a waveform: one for each pixel of a view 2048 pixels wide.
constexpr int WaveformPeaks = 2048;

// The most channels a sound may have to be played: 7.1.
constexpr int AudioChannelLimit = 8;

// What the audio view shows when the archive could not be read: the failure, with the sound
// so far told of.
AudioPreview unreadableAudio(AudioPreview told, const Failure &failure);

// The sound at the start of entry, or none when its first bytes are no WAV, Ogg, FLAC or MP3
// file (audioContainer()) or the stop was requested. recognised, when set, is called with the
// codec, the rate, the channels and the length once the decoder has read the header, before
// the samples. Decoded up to AudioPcmLimit, from the device as the decoder asks for the bytes;
// read on the thread that owns entry, which should be given AudioReadLimit. A sound that cannot
// be played, or only in part (cut short, damaged, too long), says why in problem.
//
// The one place where an entry's bytes become a sound: the window and the fuzz target both
// read through it.
std::optional<AudioPreview>
readAudioPreview(BoundedEntryDevice &entry,
                 const std::function<void(const AudioPreview &)> &recognised = {});
