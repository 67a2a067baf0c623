#include "decode/decodeservice.h"

#include "core/preview/boundedentrydevice.h"
#include "core/preview/entrydevice.h"
#include "decode/decodeprotocol.h"
#include "decode/imagepreview.h"

DecoderStatus serveDecodeRequest(QIODevice &requests, QIODevice &answers,
                                 NativeHandle archive)
{
    const std::optional<DecodeRequest> request = readRequest(requests);
    // The device takes the handle over, also where the request cannot be read: it is closed
    // with it, unread.
    auto entry = EntryDevice::overFile(archive, request ? request->range : EntryRange());
    if (!request || !std::holds_alternative<std::unique_ptr<EntryDevice>>(entry))
        return DecoderMisused;
    BoundedEntryDevice device(std::move(std::get<std::unique_ptr<EntryDevice>>(entry)),
                              ImageReadLimit, {});
    bool told = true;
    const std::optional<ImagePreview> image =
            readImagePreview(device, request->entryName, request->subimage,
                             [&](const ImagePreview &recognised) {
                                 told = writeRecognised(answers, recognised);
                             });
    if (!told)
        return DecoderMisused;
    const bool answered = image ? writeImage(answers, *image) : writeNotAnImage(answers);
    return answered ? DecoderAnswered : DecoderMisused;
}
