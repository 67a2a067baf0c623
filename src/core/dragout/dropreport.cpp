#include "core/dragout/dropreport.h"

#include "core/extract/extractionreport.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype ReportedFailures = 5;

} // namespace

ExtractionResult dropResult(const DragContents &contents, const ExtractionResult &result)
{
    ExtractionResult dropped = result;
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

std::optional<Failure> dropFailure(const ExtractionResult &result, int total)
{
    if (result.setupFailure)
        return result.setupFailure;
    if (result.failures.empty())
        return std::nullopt;
    const int failed = int(result.failures.size()) + result.untriedCount;
    QString description = u"%1 of %2 dragged entries could not be dropped:"_s.arg(failed).arg(total);
    const QStringList lines = failureList(result).split(u'\n');
    for (const QString &line : lines.first(std::min(lines.size(), ReportedFailures)))
        description += u"\r\n"_s + line;
    if (lines.size() > ReportedFailures)
        description += u"\r\n... and %1 more, listed in the details."_s.arg(lines.size() - ReportedFailures);
    if (result.untriedCount == 1) {
        description += u"\r\nA failure above would meet every entry after it: the 1 entry not "
                       u"yet extracted was not tried."_s;
    } else if (result.untriedCount > 1) {
        description += u"\r\nA failure above would meet every entry after it: the %1 entries "
                       u"not yet extracted were not tried."_s.arg(result.untriedCount);
    }
    if (result.writtenCount == 0)
        description += u"\r\nNothing was dropped."_s;
    else if (result.writtenCount == 1)
        description += u"\r\nThe other entry was given to the drop target."_s;
    else
        description += u"\r\nThe other %1 were given to the drop target."_s.arg(result.writtenCount);
    return Failure{EntriesNotExtracted, description};
}
