#include "window/preview/decoderoutcome.h"

#include <QDir>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QString cannotBeShown(const QString &why)
{
    return u"This image cannot be shown: %1"_s.arg(why);
}

// Why the helper gave no result that can be shown, in the user's words; empty where it did.
QString whyNotShown(const DecoderAnswers &answers, const DecoderEnd &end,
                    const DecoderLimits &limits)
{
    switch (end.kind) {
    case DecoderEnd::Kind::OutOfMemory:
        return u"decoding it takes more than %1 of memory."_s.arg(QLocale().formattedDataSize(
                limits.memoryBytes, 0, QLocale::DataSizeIecFormat));
    case DecoderEnd::Kind::OutOfTime:
        return u"decoding it takes longer than %1 seconds."_s.arg(limits.processorSeconds);
    case DecoderEnd::Kind::Crashed:
        return u"the decoder crashed on it; the file may be damaged."_s;
    case DecoderEnd::Kind::Killed:
        return u"the decoder's answer could not be read."_s;
    case DecoderEnd::Kind::Exited:
        break;
    }
    if (end.number == DecoderUnconfined)
        return u"the decoder cannot put its limits on itself on this system."_s;
    if (!answers.result || end.number != DecoderAnswered)
        return u"the decoder ended without an answer (status %1)."_s.arg(end.number);
    return {};
}

} // namespace

std::optional<ImagePreview> decoderOutcome(const DecoderAnswers &answers, const DecoderEnd &end,
                                           const DecoderLimits &limits,
                                           const QString &shownArchive)
{
    const std::optional<DecodeAnswer> &result = answers.result;
    const QString why = whyNotShown(answers, end, limits);
    if (!why.isEmpty()) {
        ImagePreview shown = answers.recognised.value_or(ImagePreview());
        shown.problem = cannotBeShown(why);
        return shown;
    }
    if (result->kind == DecodeAnswer::Kind::NotAnImage)
        return std::nullopt;
    if (result->readError != 0) {
        return unreadableImage(result->image,
                               systemFailure({result->readError, std::system_category()},
                                             FailedOn::Archive, shownArchive));
    }
    return result->image;
}

ImagePreview decoderNotStarted(const QString &path, std::error_code error)
{
    ImagePreview shown;
    shown.problem = cannotBeShown(u"its decoder could not be started."_s);
    shown.failure = Failure{error.value(),
                            u"The decoder \"%1\", which shows images, could not be started. The "
                            u"system says: %2."_s.arg(QDir::toNativeSeparators(path),
                                                      systemText(error))};
    return shown;
}
