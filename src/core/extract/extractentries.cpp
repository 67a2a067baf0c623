#include "core/extract/extractentries.h"

ExtractionResult extractEntries(const ExtractionPlaces &places, const std::vector<EntryTexts> &entries,
                                const CopyControl &control, const ExtractionOptions &options)
{
    ExtractionResult result;
    Extractor extractor(places, options);
    if (extractor.setupFailure()) {
        result.setupFailure = extractor.setupFailure();
        return result;
    }
    CopyControl entryControl = control;
    for (std::size_t entry = 0; entry < entries.size(); ++entry) {
        if (control.stop.stop_requested()) {
            result.cancelled = true;
            break;
        }
        entryControl.entry = int(entry);
        const ExtractOutcome outcome = extractor.extract(entries[entry], entryControl);
        if (std::holds_alternative<Extracted>(outcome)) {
            ++result.writtenCount;
            continue;
        }
        if (std::holds_alternative<Cancelled>(outcome)) {
            result.cancelled = true;
            break;
        }
        const Failure &failure = std::get<Failure>(outcome);
        result.failures.push_back({int(entry), entries[entry].fileNameText, failure});
        if (failure.meetsEveryEntry) {
            result.untriedCount = int(entries.size() - entry - 1);
            break;
        }
    }
    return result;
}
