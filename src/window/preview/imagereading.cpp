#include "window/preview/imagereading.h"

#include "decode/decodeprotocol.h"
#include "window/preview/decoderoutcome.h"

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
    DecoderProcess decoder;
    if (const std::error_code error =
                decoder.start(m_decoder.path, archive.archiveFile(), m_decoder.limits)) {
        emit read(decoderNotStarted(m_decoder.path, error));
        return;
    }
    const std::stop_callback kill(m_stop, [&decoder] { decoder.kill(); });
    // Where the helper has gone before it took all of the request, its end tells why.
    decoder.write(encodeRequest({DecodeRequest::Kind::Image, m_place.range, m_entryName, m_subimage}));
    decoder.closeWriteChannel();

    DecoderAnswers answers;
    bool ended = false;
    while (!answers.result) {
        std::optional<DecodeAnswer> answer = readAnswer(decoder, &ended);
        if (!answer || (answer->kind == DecodeAnswer::Kind::Recognised && answers.recognised)) {
            // A helper that has said what is no answer is ended here; one that has said all it
            // would keeps the end it comes to.
            if (!ended)
                decoder.kill();
            break;
        }
        if (answer->kind == DecodeAnswer::Kind::Recognised) {
            answers.recognised = answer->image;
            emit recognised(answer->image);
        } else {
            answers.result = std::move(answer);
        }
    }
    // Pixels are shown as they come; anything else waits for the helper's end, which may tell
    // why there are none.
    const bool decoded = answers.result && !answers.result->image.image.isNull();
    if (decoded && !m_stop.stop_requested())
        emit read(answers.result->image);
    const DecoderEnd end = decoder.waitForEnd();
    if (decoded || m_stop.stop_requested())
        return;
    if (const std::optional<ImagePreview> image =
                decoderOutcome(answers, end, m_decoder.limits, archive.shownArchive()))
        emit read(*image);
}
