#pragma once

#include "core/platform/decoderprocess.h"
#include "core/platform/nativehandle.h"

class QIODevice;

// What the decoder helper does with the one request it is given, read from requests: the entry
// it names, of the archive whose handle the helper was given, read within the preview's limits
// and decoded by readImagePreview() or readAudioPreview(); the answers written to answers as
// they come. The handle
// is taken over and closed. DecoderAnswered once the last answer is written; DecoderMisused
// where the request cannot be read, names bytes outside the archive, or the answers cannot be
// written: then nothing more is decoded.
DecoderStatus serveDecodeRequest(QIODevice &requests, QIODevice &answers,
                                 NativeHandle archive);
