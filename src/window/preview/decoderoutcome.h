#pragma once

#include "core/platform/decoderprocess.h"
#include "decode/audiopreview.h"
#include "decode/imagepreview.h"
#include "window/preview/decoderrun.h"

#include <QString>

#include <optional>
#include <system_error>

// What the image tab shows of a helper's run that gave no pixels: where it crashed, met its
// memory or time limit or gave no answer, "This image cannot be shown: " and why, with the
// format and size recognised; else the result, its read error told as a failure to read
// shownArchive. None where the entry is no image. (Pixels are shown as they come, whatever
// the end.)
std::optional<ImagePreview> imageOutcome(const DecoderRun &run, const DecoderLimits &limits,
                                         const QString &shownArchive);

// The same for the audio tab, of a run that gave no samples: "This sound cannot be played: "
// and why, with the codec, rate, channels and length recognised.
std::optional<AudioPreview> soundOutcome(const DecoderRun &run, const DecoderLimits &limits,
                                         const QString &shownArchive);

// What the image tab shows where the helper at path could not be started: why, and the
// system's failure, for a message.
ImagePreview decoderNotStarted(const QString &path, std::error_code error);
