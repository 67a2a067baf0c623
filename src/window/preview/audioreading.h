#pragma once

#include "core/platform/decoderprocess.h"
#include "core/preview/entrydevice.h"
#include "decode/audiopreview.h"

#include <QObject>
#include <QRunnable>

#include <stop_token>

// The sound of a preview's entry, recognised and decoded by the decoder helper, never in the
// tool's process, within the limits of readAudioPreview() and those the helper runs under. One
// of the preview's decoding threads (ImageReading::threads()), never the window's, starts the
// helper, hands it the entry and waits for its answers. What it finds comes as its signals,
// which receivers on the window's thread get queued; a receiver that is gone gets nothing. A
// helper that crashes, or meets its memory or time limit, makes a result that says "This sound
// cannot be played: " and why. Made, connected and then started; once started it belongs to
// its thread, which deletes it when the decoding ends.
class AudioReading final : public QObject, public QRunnable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioReading)

public:
    // Of the entry at place, named entryName, by decoder; stop kills the helper at once and
    // ends the decoding without a signal.
    AudioReading(const EntryDevice::Place &place, const QString &entryName,
                 const DecoderProgram &decoder, std::stop_token stop);
    ~AudioReading() override;

    void start();

signals:
    // The decoder has read the header: codec, rate, channels and length, no samples yet.
    void recognised(const AudioPreview &sound);
    // The sound, or why it cannot be played; not sent when the entry is no sound file.
    void read(const AudioPreview &sound);

private:
    void run() override;

    EntryDevice::Place m_place;
    QString m_entryName;
    DecoderProgram m_decoder;
    std::stop_token m_stop;
};
