#pragma once

#include "core/archive/entryrange.h"
#include "decode/audiopreview.h"
#include "decode/imagepreview.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

// What the tool and its decoder helper say to each other: the tool writes one request to the
// helper's input, the helper writes its answers to its output as they come. Plain bytes,
// integers little-endian; each side reads the other's as it reads an archive: every length
// and number checked before it is used.

// What the helper is asked to decode: an entry of the archive it was given a handle to, as an
// image or as a sound.
struct DecodeRequest
{
    enum class Kind : quint8 { Image = 1, Sound = 2 };

    Kind kind = Kind::Image;
    EntryRange range;   // the entry's bytes in the archive
    QString entryName;  // the "Filename:" text, whose extension chooses an image reader first
    Subimage subimage;  // of a texture, which of its images

    friend bool operator==(const DecodeRequest &, const DecodeRequest &) = default;
};

QByteArray encodeRequest(const DecodeRequest &request);

// The request at the start of device, read up to its end and no further; none where the bytes
// are no request.
std::optional<DecodeRequest> readRequest(QIODevice &device);

// The helper's answers, in this order. Of an image: Recognised once a reader has taken the
// bytes (its format and size, no pixels), then one of Image (the result: pixels, or the problem
// that keeps them from being shown) and NotAnImage. Of a sound: RecognisedSound once the
// decoder has read the header (no samples), then one of Sound (the samples and the waveform,
// or why none can be played) and NotASound.
struct DecodeAnswer
{
    enum class Kind : quint8 {
        Recognised = 1,
        Image = 2,
        NotAnImage = 3,
        RecognisedSound = 4,
        Sound = 5,
        NotASound = 6,
    };

    Kind kind = Kind::NotAnImage;
    // Of Recognised and Image, all the reader told; of RecognisedSound and Sound, all the
    // decoder told. Their failure is left out: readError is what the system said.
    ImagePreview image;
    AudioPreview sound;
    // The system's number of the error that reading the archive met; 0 where it met none.
    int readError = 0;
};

// Each false where device takes fewer bytes than the answer has.
bool writeRecognised(QIODevice &device, const ImagePreview &image);
bool writeImage(QIODevice &device, const ImagePreview &image);
bool writeNotAnImage(QIODevice &device);
bool writeRecognisedSound(QIODevice &device, const AudioPreview &sound);
bool writeSound(QIODevice &device, const AudioPreview &sound);
bool writeNotASound(QIODevice &device);

// The next answer on device; none where device ends first, or what comes is no answer. ended,
// where given, says whether the device ended before the answer began: the helper said all it
// had to say.
std::optional<DecodeAnswer> readAnswer(QIODevice &device, bool *ended = nullptr);
