#include "window/preview/audioreading.h"

#include "core/preview/boundedentrydevice.h"
#include "window/preview/imagereading.h"

#include <QThreadPool>

AudioReading::AudioReading(const EntryDevice::Place &place, std::stop_token stop)
    : m_place(place)
    , m_stop(std::move(stop))
{
}

AudioReading::~AudioReading() = default;

void AudioReading::start()
{
    // Of no thread from now on: its own thread signals from it and deletes it.
    moveToThread(nullptr);
    ImageReading::threads().start(this);
}

void AudioReading::run()
{
    std::variant<std::unique_ptr<EntryDevice>, Failure> entry = EntryDevice::openAgain(m_place);
    // The image reading, started beside it, tells of an archive that cannot be opened again.
    if (std::holds_alternative<Failure>(entry))
        return;
    BoundedEntryDevice device(std::move(std::get<std::unique_ptr<EntryDevice>>(entry)),
                              AudioReadLimit, m_stop);
    const std::optional<AudioPreview> sound = readAudioPreview(
            device, [this](const AudioPreview &told) { emit recognised(told); });
    if (sound)
        emit read(*sound);
}
