#include "extractall.h"

using namespace Qt::StringLiterals;

namespace {

constexpr std::size_t ReportedFailures = 5;

} // namespace

ExtractAllResult extractAll(const ExtractionPlaces &places, const EntryTable &sTable,
                            const std::vector<int> &columns,
                            const ExtractAllProgress &progress)
{
    ExtractAllResult result;
    Extractor extractor(places);
    if (const std::optional<Failure> &failure = extractor.setupFailure()) {
        result.setupFailure = failure;
        return result;
    }
    for (std::size_t entry = 0; entry < columns.size(); ++entry) {
        if (progress && !progress(int(entry), 0, 0)) {
            result.cancelled = true;
            break;
        }
        const DetailTexts &texts = sTable.column(columns[entry]);
        const CopyProgress copyProgress = [&](qint64 copied, qint64 size) {
            return !progress || progress(int(entry), copied, size);
        };
        const ExtractOutcome outcome = extractor.extract(
                texts[FileNameField], texts[OffsetField], texts[SizeField], copyProgress);
        if (std::holds_alternative<Extracted>(outcome)) {
            ++result.writtenCount;
            continue;
        }
        if (std::holds_alternative<Cancelled>(outcome)) {
            result.cancelled = true;
            break;
        }
        ++result.failedCount;
        if (result.firstFailures.size() < ReportedFailures)
            result.firstFailures.push_back({texts[FileNameField], std::get<Failure>(outcome)});
    }
    return result;
}

std::optional<Failure> extractAllFailure(const ExtractAllResult &result, int total)
{
    if (result.setupFailure)
        return result.setupFailure;
    if (result.failedCount == 0 || result.cancelled)
        return std::nullopt;
    QString description = u"%1 of %2 entries could not be extracted:"_s.arg(result.failedCount)
                                  .arg(total);
    for (const EntryFailure &entry : result.firstFailures) {
        description += u"\r\n%1: error %2, %3"_s.arg(entry.name)
                               .arg(entry.failure.number)
                               .arg(entry.failure.description);
    }
    const int more = result.failedCount - int(result.firstFailures.size());
    if (more > 0)
        description += u"\r\n... and %1 more."_s.arg(more);
    return Failure{EntriesNotExtracted, description};
}
