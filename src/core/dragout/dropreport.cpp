#include "core/dragout/dropreport.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ExtractionResult dropResult(const DragContents &contents, const ExtractionResult &result)
{
    ExtractionResult dropped = result;
    dropped.total = int(contents.entries.size() + contents.refused.size());
    // The extracted entries are those the drag did not refuse, in its order.
    std::vector<int> draggedPlace;
    draggedPlace.reserve(contents.entries.size());
    for (std::size_t place = 0, refused = 0; draggedPlace.size() < contents.entries.size(); ++place) {
        if (refused < contents.refused.size() && contents.refused[refused].entry == int(place)) {
            ++refused;
            continue;
        }
        draggedPlace.push_back(int(place));
    }
    for (EntryFailure &failure : dropped.failures) {
        failure.name = contents.draggedNames[failure.entry];
        failure.entry = draggedPlace[std::size_t(failure.entry)];
    }
    dropped.failures.insert(dropped.failures.end(), contents.refused.begin(), contents.refused.end());
    std::sort(dropped.failures.begin(), dropped.failures.end(),
              [](const EntryFailure &a, const EntryFailure &b) { return a.entry < b.entry; });
    return dropped;
}

ExtractionSummary dropSummary(const ExtractionResult &result)
{
    ExtractionSummary summary;
    if (result.setupFailure) {
        summary.failure = result.setupFailure;
        return summary;
    }
    if (result.failures.empty())
        return summary;
    QStringList message{u"%1 of %2 dragged entries could not be dropped:"_s.arg(
            QString::number(result.failures.size() + std::size_t(result.untriedCount)),
            QString::number(result.total))};
    const FailureListing listing = failureListing(result);
    message << listing.lines;
    if (result.writtenCount == 0)
        message << u"Nothing was dropped."_s;
    else if (result.writtenCount == 1)
        message << u"The other entry was given to the drop target."_s;
    else
        message << u"The other %1 were given to the drop target."_s.arg(result.writtenCount);
    summary.failure = Failure{EntriesNotExtracted, message.join(u"\r\n"_s)};
    summary.details = listing.details;
    return summary;
}
