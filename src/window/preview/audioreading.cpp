#include "window/preview/audioreading.h"

#include "window/preview/decoderoutcome.h"
#include "window/preview/decoderrun.h"
#include "window/preview/imagereading.h"

#include <QThreadPool>

AudioReading::AudioReading(const EntryDevice::Place &place, const QString &entryName,
                           const DecoderProgram &decoder, std::stop_token stop)
    : m_place(place)
    , m_entryName(entryName)
    , m_decoder(decoder)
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
    // The image reading, started beside it, tells of an archive that cannot be opened again,
    // and of a helper that cannot be started.
    if (std::holds_alternative<Failure>(entry))
        return;
    const EntryDevice &archive = *std::get<std::unique_ptr<EntryDevice>>(entry);
    // Samples are played as they come; anything else waits for the helper's end, which may
    // tell why there are none.
    bool decoded = false;
    const auto run = runDecoder(
            m_decoder, archive, {DecodeRequest::Kind::Sound, m_place.range, m_entryName, {}}, m_stop,
            [&](const DecodeAnswer &answer) {
                if (answer.kind == DecodeAnswer::Kind::RecognisedSound) {
                    emit recognised(answer.sound);
                } else if (!answer.sound.pcm.isEmpty() && !m_stop.stop_requested()) {
                    decoded = true;
                    emit read(answer.sound);
                }
            });
    if (!std::holds_alternative<DecoderRun>(run) || decoded || m_stop.stop_requested())
        return;
    if (const std::optional<AudioPreview> sound =
                soundOutcome(std::get<DecoderRun>(run), m_decoder.limits, archive.shownArchive()))
        emit read(*sound);
}
