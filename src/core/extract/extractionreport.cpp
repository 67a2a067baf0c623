/*
 * Turns the outcome of an extraction into the texts shown to the user. A list goes through
 * extractionSummary(): a setup failure is passed on alone, a run without failures gets one
 * sentence of information, and otherwise byReason() sorts the failures and the same groups fill
 * both a shortened message and the full details. A single entry goes through entrySummary(), which
 * words nothing itself. No state is kept between calls.
 */
#include "core/extract/extractionreport.h"

#include "core/text/fieldtext.h"

#include <QDir>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// Entries named with why in the message, for each reason; the details name them all.
constexpr std::size_t ShownPerReason = 3;

// What a number says, in a few words: the tool's own, or the system's.
QString reasonText(int number)
{
    switch (number) {
    case FieldNotANumber:
        return u"a field that does not hold a number"_s;
    case FieldNegative:
        return u"a field that is negative"_s;
    case FieldOutOfRange:
        return u"a field outside the 32-bit range"_s;
    case RangePastEnd:
        return u"bytes past the end of the archive"_s;
    case NameRefused:
        return u"a name that is refused"_s;
    case OutputIsArchive:
        return u"it would be written over the archive"_s;
    case LinkRefused:
        return u"a link or mount point on the way"_s;
    case OwnFileRefused:
        return u"one of the tool's own files"_s;
    case ArchiveChanged:
        return u"the archive has changed"_s;
    case InTheWay:
        return u"a file or folder of an earlier entry in the way"_s;
    default:
        return systemText(std::error_code(number, std::system_category()));
    }
}

QString entriesText(std::size_t count)
{
    return count == 1 ? u"1 entry"_s : u"%1 entries"_s.arg(count);
}

// Set in below its reason's heading.
QString failureLine(const EntryFailure &entry)
{
    // In one pass: a name from the archive may itself hold "%2".
    return u"    %1: %2"_s.arg(shownText(entry.name), entry.failure.description);
}

// The failed entries by reason: the groups in the order of their first entry.
std::vector<std::vector<const EntryFailure *>> byReason(const std::vector<EntryFailure> &failures)
{
    // The groups hold pointers into failures, so they are good only while that vector lives and is
    // not changed; extractionSummary() is done with them before it returns.
    std::vector<std::vector<const EntryFailure *>> groups;
    std::map<int, std::size_t> groupOf;
    for (const EntryFailure &failure : failures) {
        // The map gives each number the index of its group. try_emplace() keeps an index already
        // there, so only a new number opens a group, at the end: failures numbered 5, 2, 5 give
        // two groups, the first with both 5s, the second with the 2.
        const auto [place, added] = groupOf.try_emplace(failure.failure.number, groups.size());
        if (added)
            groups.emplace_back();
        groups[place->second].push_back(&failure);
    }
    return groups;
}

QString heading(const std::vector<const EntryFailure *> &group)
{
    // A group is made only together with its first entry, so front() exists, and the whole group
    // shares this number.
    const int number = group.front()->failure.number;
    return u"Error %1 (%2), %3:"_s.arg(QString::number(number), reasonText(number),
                                       entriesText(group.size()));
}

} // namespace

ExtractionSummary extractionSummary(const ExtractionResult &result, const QString &outputFolder,
                                    std::optional<int> listedCount)
{
    ExtractionSummary summary;
    if (result.setupFailure) {
        summary.failure = result.setupFailure;
        return summary;
    }
    if (result.failures.empty()) {
        summary.information = result.cancelled
                ? cancelledText(result.writtenCount, result.total, outputFolder)
                : extractedText(result.writtenCount, outputFolder, listedCount);
        return summary;
    }

    // Entries not tried count as not extracted too: of 10 entries with 2 failures and 3 untried,
    // the message opens with "5 of 10".
    QStringList message{u"%1 of %2 entries could not be extracted:"_s.arg(
            QString::number(result.failures.size() + std::size_t(result.untriedCount)),
            QString::number(result.total))};
    QStringList details;
    for (const std::vector<const EntryFailure *> &group : byReason(result.failures)) {
        message << heading(group);
        details << heading(group);
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (i < ShownPerReason)
                message << failureLine(*group[i]);
            details << failureLine(*group[i]);
        }
        // With 5 entries in a group, three are named above and this line counts the other "2
        // entries"; with exactly three, nothing is left to count.
        if (group.size() > ShownPerReason) {
            message << u"    ... and %1 more, listed in the details."_s.arg(
                    entriesText(group.size() - ShownPerReason));
        }
    }
    if (result.untriedCount == 1) {
        message << u"A failure above stopped the extraction: the 1 entry not yet extracted was "
                   u"not tried."_s;
    } else if (result.untriedCount > 1) {
        message << u"A failure above stopped the extraction: the %1 entries not yet extracted "
                   u"were not tried."_s.arg(result.untriedCount);
    }
    message << (result.cancelled ? cancelledText(result.writtenCount, result.total, outputFolder)
                                 : extractedText(result.writtenCount, outputFolder, listedCount));
    // The summary carries a number of its own, since the groups may have different ones; those
    // stand in the headings.
    summary.failure = Failure{EntriesNotExtracted, message.join(u"\r\n"_s)};
    summary.details = details.join(u'\n');
    return summary;
}

ExtractionSummary entrySummary(const ExtractionResult &result)
{
    ExtractionSummary summary;
    // A setup failure goes first; otherwise the first entry's failure is passed on with its own
    // number, not wrapped in EntriesNotExtracted as a list's is.
    if (result.setupFailure)
        summary.failure = result.setupFailure;
    else if (!result.failures.empty())
        summary.failure = result.failures.front().failure;
    return summary;
}

namespace {

// " to" the folder, quoted; nothing for none.
QString toFolder(const QString &outputFolder)
{
    return outputFolder.isEmpty()
            ? QString()
            : u" to \""_s + QDir::toNativeSeparators(outputFolder) + u'"';
}

} // namespace

QString extractedText(int writtenCount, const QString &outputFolder, std::optional<int> listedCount)
{
    const QString to = toFolder(outputFolder);
    // A listed count takes precedence over the singular below: one entry written of 12 listed
    // reads "1 of 12 entries were extracted".
    if (listedCount) {
        return u"%1 of %2 entries were extracted%3."_s.arg(
                QString::number(writtenCount), QString::number(*listedCount), to);
    }
    if (writtenCount == 1)
        return u"1 entry was extracted%1."_s.arg(to);
    return u"%1 entries were extracted%2."_s.arg(QString::number(writtenCount), to);
}

QString cancelledText(int writtenCount, int total, const QString &outputFolder)
{
    const QString verb = writtenCount == 1 ? u"was"_s : u"were"_s;
    return u"Cancelled: %1 of %2 entries %3 extracted%4."_s.arg(
            QString::number(writtenCount), QString::number(total), verb, toFolder(outputFolder));
}
