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

void probeText(EntryDevice &entry)
{
    const std::optional<TextPreview> text = readTextPreview(entry);
    if (!text)
        return;
    const qint64 size = entry.size();
    require(text->shownBytes == std::min(size, TextShownBytes), "not the entry's start shown");
    require(text->cut == (size > TextShownBytes), "cut where nothing is left out, or not where it is");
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
