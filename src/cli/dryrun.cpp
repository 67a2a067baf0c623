/*
 * Works out from the index alone what an extraction would do with each found entry. The loop
 * parses the entry's texts, prints a refusal to standard error as it is met and gathers the paths
 * of the others, which go to standard output together with the count at the end. found and
 * entryTexts run in parallel, and among holds places in those, not entry numbers of the index.
 */
#include "cli/dryrun.h"

#include "cli/console.h"
#include "cli/exitstatus.h"
#include "core/archive/entryrange.h"
#include "core/extract/entryname.h"
#include "core/text/fieldtext.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString entryText(const EntryRecords &entries, int entry)
{
    return u"entry %1, \"%2\""_s.arg(QString::number(entry + 1), shownText(entries.rowText(entry)));
}

} // namespace

int dryRun(const ListedIndex &index, const std::vector<int> &found,
           const std::vector<EntryTexts> &entryTexts, const std::vector<int> &among,
           const QString &folder)
{
    const EntryRecords &entries = index.load.entries;
    QString text;
    int refused = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const int entry = found[i];
        const EntryTexts &texts = entryTexts[i];
        std::optional<Failure> failure;
        const std::variant<EntryRange, Failure> range = entryRange(texts.offsetText, texts.sizeText);
        const std::variant<EntryName, Failure> name = EntryName::parse(texts.fileNameText);
        // The first refusal wins: range, then name, then the archive's end, which needs a range
        // that parsed. A failure is told instead of the settings reason.
        if (const Failure *refusal = std::get_if<Failure>(&range))
            failure = *refusal;
        else if (const Failure *refusal = std::get_if<Failure>(&name))
            failure = *refusal;
        else
            failure = rangePastEnd(std::get<EntryRange>(range), index.archiveSize());
        const bool amongThem = std::find(among.cbegin(), among.cend(), int(i)) != among.cend();
        if (failure || amongThem) {
            ++refused;
            printMessage(u"%1 would not be extracted: %2"_s.arg(
                    entryText(entries, entry),
                    failure ? failure->description
                            : u"it would go where programs take their settings from, which "
                              u"--extract-anyway allows."_s));
            continue;
        }
        // Both variants hold their values here, since a refused entry has already gone on to the
        // next.
        const QString path = QDir(folder).filePath(std::get<EntryName>(name).path());
        text += shownText(QDir::toNativeSeparators(path)) + u'\n';
    }
    // With 5 found and 2 refused it tells of 3 of the 5.
    text += u"%1 of the %2 entries would be extracted to \"%3\"; nothing was written.\n"_s.arg(
            QString::number(qsizetype(found.size()) - refused), QString::number(found.size()),
            QDir::toNativeSeparators(folder));
    const int status = refused > 0 ? ExitSomeFailed : ExitDone;
    return printOutput(text) ? status : ExitSomeFailed;
}

