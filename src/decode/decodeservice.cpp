/*
 * Serves a single request: it wraps the archive handle in a device bounded to the requested range
 * and has the image or the audio reader decode from it. Answers go out in two stages: what was
 * recognised, through a callback during the decoding, then the result or word that there is none.
 * Two flags carry failed writes into the returned status.
 */
#include "decode/decodeservice.h"

#include "core/preview/boundedentrydevice.h"
#include "core/preview/entrydevice.h"
#include "decode/audiopreview.h"
#include "decode/decodeprotocol.h"
#include "decode/imagepreview.h"

DecoderStatus serveDecodeRequest(QIODevice &requests, QIODevice &answers, NativeHandle archive)
{
    const std::optional<DecodeRequest> request = readRequest(requests);
    // The device takes the handle over, also where the request cannot be read: it is closed
    // with it, unread.
    auto entry = EntryDevice::overFile(archive, request ? request->range : EntryRange());
    if (!request || !std::holds_alternative<std::unique_ptr<EntryDevice>>(entry))
        return DecoderMisused;
    const bool image = request->kind == DecodeRequest::Kind::Image;
    BoundedEntryDevice device(std::move(std::get<std::unique_ptr<EntryDevice>>(entry)),
                              image ? ImageReadLimit : AudioReadLimit, {});
    // True from the start, as the callback may not run: bytes that no reader takes still need
    // their final answer.
    bool told = true;
    bool answered = false;
    if (image) {
        const std::optional<ImagePreview> read =
                readImagePreview(device, request->entryName, request->subimage,
                                 [&](const ImagePreview &recognised) {
                                     told = writeRecognised(answers, recognised);
                                 });
        // After a failed first answer, told stops the final one from being written.
        answered = told && (read ? writeImage(answers, *read) : writeNotAnImage(answers));
    } else {
        const std::optional<AudioPreview> read =
                readAudioPreview(device, [&](const AudioPreview &recognised) {
                    told = writeRecognisedSound(answers, recognised);
                });
        answered = told && (read ? writeSound(answers, *read) : writeNotASound(answers));
    }
    return answered ? DecoderAnswered : DecoderMisused;
}
