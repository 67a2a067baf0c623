#pragma once

#include "decode/audiopreview.h"
#include "core/preview/entrydevice.h"

#include <QObject>
#include <QRunnable>

#include <stop_token>

// The sound of a preview's entry, recognised and decoded on one of the preview's decoding
// threads (ImageReading::threads()), never on the window's, from a device of its own on the
// entry, within the limits of readAudioPreview(). What it finds comes as its signals, which
// receivers on the window's thread get queued; a receiver that is gone gets nothing. Made,
// connected and then started; once started it belongs to its thread, which deletes it when
// the decoding ends.
class AudioReading final : public QObject, public QRunnable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioReading)

public:
    // Of the entry at place; stop ends the decoding at its next read of the archive, or its
    // next stretch of samples, without a signal.
    AudioReading(const EntryDevice::Place &place, std::stop_token stop);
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
    std::stop_token m_stop;
};
