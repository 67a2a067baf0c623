#pragma once

#include "core/platform/decoderprocess.h"
#include "decode/decodeprotocol.h"
#include "decode/imagepreview.h"

#include <QString>

#include <optional>
#include <system_error>

// What the decoder helper answered before it ended: what a reader recognised, and the result.
struct DecoderAnswers
{
    std::optional<ImagePreview> recognised;
    std::optional<DecodeAnswer> result;
};

// What the image tab shows of a helper's run that answered answers, without pixels, and came to
// end under limits: where it crashed, met its memory or time limit or gave no answer, "This
// image cannot be shown: " and why, with the format and size recognised; else the result, its
// read error told as a failure to read shownArchive. None where the entry is no image. (Pixels
// are shown as they come, whatever the end.)
std::optional<ImagePreview> decoderOutcome(const DecoderAnswers &answers, const DecoderEnd &end,
                                           const DecoderLimits &limits,
                                           const QString &shownArchive);

// What the image tab shows where the helper at path could not be started: why, and the
// system's failure, for a message.
ImagePreview decoderNotStarted(const QString &path, std::error_code error);
