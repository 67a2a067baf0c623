// Arbitrary bytes as an entry, through the preview's probes as the window runs them: the text
// probe on the entry's device, and the image readers on a bounded device of their own, with
// the window's limits (ImageReadLimit, ImageByteLimit), twice: for an entry without extension,
// where the bytes choose the reader, and for one named .tga, where stb_image reads whatever its
// readers take; and the sound decoder on a bounded device of its own, with its limits
// (AudioReadLimit, AudioPcmLimit). Aborts where a result breaks what the probes promise; the
// sanitizers, the time limit and the memory limits catch the rest.
#include "core/preview/boundedentrydevice.h"
#include "core/preview/entrydevice.h"
#include "core/preview/textpreview.h"
#include "core/text/textencodings.h"
#include "decode/audiopreview.h"
#include "decode/imagepreview.h"
#include "memoryarchive.h"

#include <QCoreApplication>

#include <cstdint>


using namespace Qt::StringLiterals;

namespace {

void require(bool holds, const char *what)
{
    ::require("fuzz_preview", holds, what);
}

// The entry alone makes the archive: it starts at offset 0. A file in memory, named through
// /proc, spares the disk.
const QString &writeArchive(const uint8_t *data, size_t size)
{
    return writeMemoryArchive("fuzz_preview", data, size);
}

// The text view's start, guessed and then in every encoding it offers, as the chooser above it
// would show it.
void probeText(EntryDevice &entry)
{
    const std::optional<QByteArray> start = readTextStart(entry);
    if (!start)
        return;
    const qint64 size = entry.size();
    require(start->size() == std::min(size, TextShownBytes), "not the entry's start read");
    const unsigned guessed = guessTextEncoding(*start, start->size() < size, 0);
    require(textEncodings().contains(guessed), "guessed an encoding that is not offered");
    for (const unsigned codePage : textEncodings()) {
        const TextPreview text = textPreview(*start, size, codePage);
        require(text.shownBytes <= start->size(), "more shown than read");
        require(text.cut == (text.shownBytes < size), "cut where nothing is left out, or not where it is");
        // A byte order mark is taken at its word.
        const bool marked = start->startsWith("\xEF\xBB\xBF") || start->startsWith("\xFF\xFE")
                || start->startsWith("\xFE\xFF");
        require(codePage != guessed || text.fits || marked, "guessed an encoding the bytes do not fit");
    }
}

void probeImage(const EntryDevice &entry, const QString &name)
{
    auto again = EntryDevice::openAgain(entry.place());
    require(std::holds_alternative<std::unique_ptr<EntryDevice>>(again), "the entry cannot be opened again");
    BoundedEntryDevice device(std::move(std::get<std::unique_ptr<EntryDevice>>(again)), ImageReadLimit, {});
    int told = 0;
    const std::optional<ImagePreview> image =
            readImagePreview(device, name, {}, [&told](const ImagePreview &recognised) {
                ++told;
                require(recognised.image.isNull() && recognised.problem.isEmpty(),
                        "recognised with a result");
                require(!recognised.format.isEmpty(), "recognised without a format");
            });
    require(device.bytesRead() <= ImageReadLimit, "read past the limit");
    require(told <= 1, "recognised more than once");
    if (!image) {
        require(told == 0, "recognised, then not taken for an image");
        require(!device.limitReached(), "given up at the limit without saying so");
        return;
    }
    require(!image->failure, "the archive in memory failed to read");
    if (image->image.isNull()) {
        require(!image->problem.isEmpty(), "no image and no reason");
        return;
    }
    require(image->problem.isEmpty(), "an image shown with a problem");
    require(!image->format.isEmpty(), "an image of no format");
    require(image->image.sizeInBytes() <= ImageByteLimit, "an image over the memory limit");
}

void probeAudio(const EntryDevice &entry)
{
    auto again = EntryDevice::openAgain(entry.place());
    require(std::holds_alternative<std::unique_ptr<EntryDevice>>(again), "the entry cannot be opened again");
    BoundedEntryDevice device(std::move(std::get<std::unique_ptr<EntryDevice>>(again)), AudioReadLimit, {});
    int told = 0;
    const std::optional<AudioPreview> sound =
            readAudioPreview(device, [&told](const AudioPreview &recognised) {
                ++told;
                require(recognised.pcm.isEmpty() && recognised.problem.isEmpty(),
                        "recognised with a result");
                require(!recognised.codec.isEmpty(), "recognised without a codec");
                require(recognised.channels >= 1 && recognised.channels <= AudioChannelLimit,
                        "recognised with channels that are not played");
                require(recognised.sampleRate >= 1, "recognised without a rate");
            });
    require(device.bytesRead() <= AudioReadLimit, "read past the limit");
    require(told <= 1, "recognised more than once");
    if (!sound) {
        require(told == 0, "recognised, then not taken for a sound");
        return;
    }
    require(!sound->failure, "the archive in memory failed to read");
    require(sound->pcm.size() <= AudioPcmLimit, "samples over the memory limit");
    require(sound->waveform.size() <= WaveformPeaks, "a waveform of more peaks than it has room for");
    if (sound->playableFrames() == 0) {
        require(!sound->problem.isEmpty(), "nothing to play and no reason");
        require(sound->waveform.isEmpty(), "a waveform of nothing");
        return;
    }
    require(told == 1, "played without having been recognised");
    require(sound->pcm.size() == sound->playableFrames() * 2 * sound->channels,
            "samples that are not whole frames");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The image readers' plugins are found, and the readers prepared, as in the decoder helper.
    static QCoreApplication app(*argc, *argv);
    prepareImageReaders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString &path = writeArchive(data, size);
    auto opened = EntryDevice::openEntry(path, std::nullopt, u"0"_s, QString::number(size));
    require(std::holds_alternative<std::unique_ptr<EntryDevice>>(opened), "the entry cannot be opened");
    EntryDevice &entry = *std::get<std::unique_ptr<EntryDevice>>(opened);
    probeText(entry);
    probeImage(entry, u"entry"_s);
    probeImage(entry, u"entry.tga"_s);
    probeAudio(entry);
    return 0;
}
