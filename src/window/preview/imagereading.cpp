#include "window/preview/imagereading.h"

#include "window/preview/decoderoutcome.h"
#include "window/preview/decoderrun.h"

#include <QCoreApplication>
#include <QThreadPool>

ImageReading::ImageReading(const EntryDevice::Place &place, const QString &entryName,
                           const Subimage &subimage, const DecoderProgram &decoder,
                           std::stop_token stop)
    : m_place(place)
    , m_entryName(entryName)
    , m_subimage(subimage)
    , m_decoder(decoder)
    , m_stop(std::move(stop))
{
}

ImageReading::~ImageReading() = default;

void ImageReading::start()
{
    // Of no thread from now on: its own thread signals from it and deletes it.
    moveToThread(nullptr);
    threads().start(this);
}

QThreadPool &ImageReading::threads()
{
    // Deleted with the application, after its windows: the readings left are stopped by then.
    static QThreadPool *const pool = new QThreadPool(QCoreApplication::instance());
    return *pool;
}

void ImageReading::run()
{
    std::variant<std::unique_ptr<EntryDevice>, Failure> entry = EntryDevice::openAgain(m_place);
    if (const Failure *failure = std::get_if<Failure>(&entry)) {
        emit read(unreadableImage({}, *failure));
        return;
    }
    const EntryDevice &archive = *std::get<std::unique_ptr<EntryDevice>>(entry);
    // Pixels are shown as they come; anything else waits for the helper's end, which may tell
    // why there are none.
    bool decoded = false;
    const auto run = runDecoder(
            m_decoder, archive,
            {DecodeRequest::Kind::Image, m_place.range, m_entryName, m_subimage}, m_stop,
            [&](const DecodeAnswer &answer) {
                if (answer.kind == DecodeAnswer::Kind::Recognised) {
                    emit recognised(answer.image);
                } else if (!answer.image.image.isNull() && !m_stop.stop_requested()) {
                    decoded = true;
                    emit read(answer.image);
                }
            });
    if (const std::error_code *error = std::get_if<std::error_code>(&run)) {
        emit read(decoderNotStarted(m_decoder.path, *error));
        return;
    }
    if (decoded || m_stop.stop_requested())
        return;
    if (const std::optional<ImagePreview> image =
                imageOutcome(std::get<DecoderRun>(run), m_decoder.limits, archive.shownArchive()))
        emit read(*image);
}
