#include "extractall.h"

#include "text/fieldtext.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

constexpr std::size_t ReportedFailures = 5;

// Whether failure would meet every entry after the one it met.
bool stopsTheRun(const Failure &failure)
{
    return failure.number == ArchiveChanged;
}

} // namespace

ExtractAllResult extractAll(const ExtractionPlaces &places, const std::vector<EntryTexts> &entries,
                            const ExtractAllProgress &progress)
{
    ExtractAllResult result;
    Extractor extractor(places);
    if (const std::optional<Failure> &failure = extractor.setupFailure()) {
        result.setupFailure = failure;
        return result;
    }
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        if (progress && !progress(int(entry), 0, 0)) {
            result.cancelled = true;
            break;
        }
        const EntryTexts &texts = entries[entry];
        const CopyProgress copyProgress = [&](qint64 copied, qint64 size) {
            return !progress || progress(int(entry), copied, size);
        };
        const ExtractOutcome outcome = extractor.extract(
                texts.fileNameText, texts.offsetText, texts.sizeText, copyProgress);
        if (std::holds_alternative<Extracted>(outcome)) {
            ++result.writtenCount;
            continue;
        }
        if (std::holds_alternative<Cancelled>(outcome)) {
            result.cancelled = true;
            break;
        }
        const Failure &failure = std::get<Failure>(outcome);
        ++result.failedCount;
        if (result.firstFailures.size() < ReportedFailures)
            result.firstFailures.push_back({texts.fileNameText, failure});
        if (stopsTheRun(failure)) {
            result.untriedCount = int(entries.size() - entry - 1);
            break;
        }
    }
    return result;
}

std::optional<Failure> extractAllFailure(const ExtractAllResult &result, int total,
                                         const QString &outputFolder)
{
    if (result.setupFailure)
        return result.setupFailure;
    if (result.failedCount == 0 || result.cancelled)
        return std::nullopt;
    QString description = u"%1 of %2 entries could not be extracted:"_s.arg(
            result.failedCount + result.untriedCount).arg(total);
    // In one pass: a name from the archive may itself hold "%2".
    for (const EntryFailure &entry : result.firstFailures) {
        description += u"\r\n%1: error %2, %3"_s.arg(shownText(entry.name),
                                                        QString::number(entry.failure.number),
                                                        entry.failure.description);
    }
    const int more = result.failedCount - int(result.firstFailures.size());
    if (more > 0)
        description += u"\r\n... and %1 more."_s.arg(more);
    if (result.untriedCount > 0) {
        description += u"\r\nThe last failure would meet every entry after it: the %1 after it "
                       u"were not tried."_s.arg(result.untriedCount);
    }
    description += u"\r\n"_s + extractedText(result.writtenCount, outputFolder);
    return Failure{EntriesNotExtracted, description};
}

QString extractedText(int writtenCount, const QString &outputFolder)
{
    const QString folder = QDir::toNativeSeparators(outputFolder);
    if (writtenCount == 1)
        return u"1 entry was extracted to \"%1\"."_s.arg(folder);
    return u"%1 entries were extracted to \"%2\"."_s.arg(QString::number(writtenCount), folder);
}
