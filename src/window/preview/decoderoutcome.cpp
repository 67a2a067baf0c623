/*
 * Turns the end of a helper's run into what a tab shows. Both outcome functions ask in the same
 * order: whyNone() first, so a bad end outweighs a result that came before it, then whether the
 * entry is of the kind at all, then a read error, and last the result as it is.
 * decoderNotStarted() is for a run that never began.
 */
#include "window/preview/decoderoutcome.h"

#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

// Why the helper gave no result that can be shown, in the user's words; empty where it did.
QString whyNone(const DecoderRun &run, const DecoderLimits &limits)
{
    const DecoderEnd &end = run.end;
    switch (end.kind) {
    case DecoderEnd::Kind::OutOfMemory:
        // A limit of 536870912 bytes reads as 512 MiB.
        return u"decoding it takes more than %1 of memory."_s.arg(QLocale().formattedDataSize(
                limits.memoryBytes, 0, QLocale::DataSizeIecFormat));
    case DecoderEnd::Kind::OutOfTime:
        return u"decoding it takes longer than %1 seconds."_s.arg(limits.processorSeconds);
    case DecoderEnd::Kind::Crashed:
        return u"the decoder crashed on it; the file may be damaged."_s;
    // runDecoder() kills a helper whose answer is unreadable or not one asked for. A stop kills it
    // too, but AudioReading returns on that before it asks for an outcome.
    case DecoderEnd::Kind::Killed:
        return u"the decoder's answer could not be read."_s;
    case DecoderEnd::Kind::Exited:
        break;
    }
    if (end.number == DecoderUnconfined)
        return u"the decoder cannot put its limits on itself on this system."_s;
    // Past this check the result is there, which lets the callers use run.result without looking.
    // A result followed by any other exit status is given up.
    if (!run.result || end.number != DecoderAnswered)
        return u"the decoder ended without an answer (status %1)."_s.arg(end.number);
    return {};
}

Failure readFailure(int number, const QString &shownArchive)
{
    return systemFailure({number, std::system_category()}, FailedOn::Archive, shownArchive);
}

} // namespace

std::optional<ImagePreview> imageOutcome(const DecoderRun &run, const DecoderLimits &limits,
                                         const QString &shownArchive)
{
    if (const QString why = whyNone(run, limits); !why.isEmpty()) {
        ImagePreview shown = run.recognised ? run.recognised->image : ImagePreview();
        shown.problem = u"This image cannot be shown: %1"_s.arg(why);
        return shown;
    }
    if (run.result->kind == DecodeAnswer::Kind::NotAnImage)
        return std::nullopt;
    if (run.result->readError != 0)
        return unreadableImage(run.result->image, readFailure(run.result->readError, shownArchive));
    return run.result->image;
}

std::optional<AudioPreview> soundOutcome(const DecoderRun &run, const DecoderLimits &limits,
                                         const QString &shownArchive)
{
    if (const QString why = whyNone(run, limits); !why.isEmpty()) {
        AudioPreview shown = run.recognised ? run.recognised->sound : AudioPreview();
        shown.problem = u"This sound cannot be played: %1"_s.arg(why);
        return shown;
    }
    // On none, AudioReading sends no read signal.
    if (run.result->kind == DecodeAnswer::Kind::NotASound)
        return std::nullopt;
    if (run.result->readError != 0)
        return unreadableAudio(run.result->sound, readFailure(run.result->readError, shownArchive));
    return run.result->sound;
}

ImagePreview decoderNotStarted(const QString &path, std::error_code error)
{
    ImagePreview shown;
    shown.problem = u"This image cannot be shown: its decoder could not be started."_s;
    // The problem is the short line for the preview; the failure adds the system's number and its
    // own words.
    shown.failure = Failure{error.value(),
                            u"The decoder \"%1\" of the previews could not be started. The "
                            u"system says: %2."_s.arg(QDir::toNativeSeparators(path),
                                                      systemText(error))};
    return shown;
}
