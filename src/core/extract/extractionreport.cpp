#include "core/extract/extractionreport.h"

#include "core/text/fieldtext.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

constexpr std::size_t ReportedFailures = 5;

QString failureLine(const EntryFailure &entry)
{
    // In one pass: a name from the archive may itself hold "%2".
    return u"%1: error %2, %3"_s.arg(shownText(entry.name), QString::number(entry.failure.number),
                                     entry.failure.description);
}

} // namespace

std::optional<Failure> extractionFailure(const ExtractionResult &result, int total,
                                         const QString &outputFolder,
                                         std::optional<int> listedCount)
{
    if (result.setupFailure)
        return result.setupFailure;
    if (result.failures.empty())
        return std::nullopt;
    const int failed = int(result.failures.size());
    QString description = u"%1 of %2 entries could not be extracted:"_s.arg(
            failed + result.untriedCount).arg(total);
    for (std::size_t i = 0; i < std::min(result.failures.size(), ReportedFailures); ++i)
        description += u"\r\n"_s + failureLine(result.failures[i]);
    const int more = failed - int(ReportedFailures);
    if (more > 0)
        description += u"\r\n... and %1 more, listed in the details."_s.arg(more);
    if (result.untriedCount == 1) {
        description += u"\r\nA failure above would meet every entry after it: the 1 entry not "
                       u"yet extracted was not tried."_s;
    } else if (result.untriedCount > 1) {
        description += u"\r\nA failure above would meet every entry after it: the %1 entries "
                       u"not yet extracted were not tried."_s.arg(result.untriedCount);
    }
    description += u"\r\n"_s
            + (result.cancelled ? cancelledText(result.writtenCount, total, outputFolder)
                                : extractedText(result.writtenCount, outputFolder, listedCount));
    return Failure{EntriesNotExtracted, description};
}

QString failureList(const ExtractionResult &result)
{
    QStringList lines;
    for (const EntryFailure &entry : result.failures)
        lines << failureLine(entry);
    return lines.join(u'\n');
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
