/*
 * Extracts the entries whose names the patterns find, or tells what that would do. runExtract()
 * reads the line, loads the index, picks the entries, copies their texts out and looks for those
 * that would land among settings; then it either hands over to dryRun() or makes the folder and
 * starts the copying. Two parallel lists carry the choice: found holds entry numbers of the index,
 * texts the fields at the same places, while among holds places in texts. The exit status combines
 * those of the stages passed.
 */
#include "cli/extractcommand.h"

#include "cli/commandline.h"
#include "cli/console.h"
#include "cli/dryrun.h"
#include "cli/exitstatus.h"
#include "cli/extractionrun.h"
#include "cli/listedindex.h"
#include "core/extract/extractionreport.h"
#include "core/extract/settingsfolders.h"
#include "core/platform/interruption.h"
#include "core/platform/paths.h"
#include "core/text/fieldtext.h"
#include "core/text/namepattern.h"

#include <QDir>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

constexpr int MostJobs = 64;

// The entries that the patterns find, in list order; every entry without patterns. Says which
// pattern finds none.
std::vector<int> foundEntries(const EntryRecords &entries, const QStringList &patterns,
                              const QString &archive, bool &eachFound)
{
    std::vector<int> found;
    eachFound = true;
    if (patterns.isEmpty()) {
        for (int entry = 0; entry < entries.count(); ++entry)
            found.push_back(entry);
        return found;
    }
    std::vector<NamePattern> finders;
    // finders, used and patterns share one numbering, by which the last loop names the pattern
    // that found nothing.
    for (const QString &pattern : patterns)
        finders.emplace_back(pattern);
    std::vector<bool> used(finders.size());
    for (int entry = 0; entry < entries.count(); ++entry) {
        const QString name = entries.rowText(entry);
        bool taken = false;
        // Goes on after a match so that each pattern that fits is marked used: with "*.tga" and
        // "wall", an entry "\wall.tga" marks both, yet is taken once.
        for (std::size_t i = 0; i < finders.size(); ++i) {
            if (finders[i].matches(name)) {
                used[i] = true;
                taken = true;
            }
        }
        if (taken)
            found.push_back(entry);
    }
    for (std::size_t i = 0; i < used.size(); ++i) {
        if (!used[i]) {
            // A pattern without a match costs a message and the exit status, not the entries the
            // others found.
            eachFound = false;
            printFailure({NoSuchEntry, u"No entry of the archive \"%1\" matches \"%2\"."_s.arg(
                                               archive, shownText(patterns[qsizetype(i)]))});
        }
    }
    return found;
}

// What extracting them into folder would write where programs take their settings from,
// as the window asks about before it writes there; none when nothing would.
std::optional<Failure> amongSettings(const std::vector<EntryTexts> &texts, const std::vector<int> &among,
                                     const QString &folder)
{
    if (among.empty())
        return std::nullopt;
    QStringList names;
    // entry is a place in texts, not in the index: with found {4, 9}, a 1 here means index entry
    // 9.
    for (const int entry : among)
        names << shownText(texts[std::size_t(entry)].fileNameText);
    // Five names at most are spelled out: 7 give five and "and 2 more", while the count in the
    // message stays 7.
    const QString first = names.mid(0, 5).join(u", "_s)
            + (names.size() > 5 ? u" and %1 more"_s.arg(names.size() - 5) : QString());
    return Failure{AmongSettings,
                   u"%1 of the entries would go where programs take their settings from when they "
                   u"start (into \"%2\"), and could change what they do: %3. Nothing was "
                   u"extracted; --extract-anyway extracts them all the same."_s.arg(
                           QString::number(names.size()), QDir::toNativeSeparators(folder), first)};
}

// Makes the output folder where it is missing, as a user who names one expects.
std::optional<Failure> makeFolder(const QString &folder)
{
    std::error_code error;
    // A folder that is there already is no error, and missing parents are made too. This overload
    // reports a failure in error instead of throwing it.
    std::filesystem::create_directories(fileSystemPath(folder), error);
    if (error)
        return systemFailure(error, FailedOn::Folder, QDir::toNativeSeparators(folder));
    return std::nullopt;
}

} // namespace

int runExtract(const QStringList &arguments)
{
    // Comes first so that an interruption while the index loads can be told by interrupted()
    // further down.
    catchInterruption();
    CommandLine line(
            u"extract"_s, u"[options] ARCHIVE [PATTERN...]"_s,
            u"Extracts every entry of the archive, or those whose names a PATTERN finds, as the "
            u"window's find field does: plain text anywhere in the name, without regard to "
            u"case; * (any characters) and ? (any one) over the whole name, with or without its "
            u"leading backslash (\"*.tga\", \"textures\\*\"). Each entry's stored bytes are "
            u"copied unchanged into the output folder joined with its name, by every rule of "
            u"the window's Extract all, several at once. Progress shows on standard error "
            u"when it is a terminal; Ctrl+C cancels, keeping the entries written and leaving "
            u"no half-written file."_s,
            u"  0    every entry was extracted\n"
            u"  1    some entries were refused or failed, or a PATTERN found none\n"
            u"  2    the command line is wrong\n"
            u"  3    the archive cannot be read, or it changed while it was read\n"
            u"  130  cancelled with Ctrl+C\n"_s);
    QCommandLineParser &parser = line.parser();
    const QCommandLineOption output({u"o"_s, u"output"_s},
                                    u"The folder the entries go to, made where it is missing. By "
                                    u"default the current folder."_s,
                                    u"folder"_s);
    const QCommandLineOption jobs(u"jobs"_s,
                                  u"How many entries are copied at once, 1 to %1. By default as "
                                  u"many as the machine has cores, at most 8."_s.arg(MostJobs),
                                  u"count"_s);
    const QCommandLineOption dryRunOption(
            u"dry-run"_s, u"Prints the file each entry would become and why an entry would be "
                          u"refused, as far as the index tells, and writes nothing."_s);
    const QCommandLineOption anyway(
            u"extract-anyway"_s,
            u"Extracts also entries that would go where programs take their settings from when "
            u"they start (dot-files and dot-folders in the home folder, ~/.config, ~/.local; "
            u"on Windows %APPDATA%, %LOCALAPPDATA%, the Startup folder), which are otherwise "
            u"refused, as the window asks before it writes there."_s);
    // For tests: holds the copy up once its first bytes are copied (see ExtractionWatch).
    QCommandLineOption pause(u"pause-mid-copy"_s, u"Holds the copy up, for tests."_s);
    // parse() still takes the option; only the help leaves it out.
    pause.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({output, jobs, dryRunOption, anyway, pause});
    parser.addPositionalArgument(u"ARCHIVE"_s, u"The ARC archive."_s);
    parser.addPositionalArgument(u"PATTERN"_s, u"Which entries to extract; all without one."_s,
                                 u"[PATTERN...]"_s);
    if (const std::optional<int> status = line.parse(arguments))
        return *status;
    QStringList patterns = parser.positionalArguments();
    if (patterns.isEmpty())
        return line.usageError(u"Give an archive."_s);
    // Takes the archive off the list, so what stays in patterns is patterns alone, and an empty
    // list means every entry.
    const QString archiveArgument = patterns.takeFirst();
    ExtractionOptions options;
    if (parser.isSet(jobs)) {
        bool isNumber = false;
        options.workers = parser.value(jobs).toInt(&isNumber);
        // 1 and 64 pass, 0 and 65 do not; text that is no number is told by isNumber. Without
        // --jobs, the default of ExtractionOptions stands.
        if (!isNumber || options.workers < 1 || options.workers > MostJobs)
            return line.usageError(u"--jobs takes a number from 1 to %1."_s.arg(MostJobs));
    }
    // Made absolute against the current folder, then tidied: from /home/me, "out/../maps" gives
    // /home/me/maps. An absolute --output does not depend on the current folder.
    const QString folder = QDir::cleanPath(
            QDir::current().absoluteFilePath(parser.isSet(output) ? parser.value(output) : u"."_s));

    const ListedIndex index = loadListedIndex(archiveArgument, line.namesCodePage());
    if (!index.isOpen())
        return index.status();
    const EntryRecords &entries = index.load.entries;
    bool eachFound = true;
    const std::vector<int> found = foundEntries(
            entries, patterns, QDir::toNativeSeparators(index.archivePath), eachFound);
    const int foundStatus = worseStatus(index.status(), eachFound ? ExitDone : ExitSomeFailed);
    // Has a value just when patterns were given, for the text that reports the result.
    const std::optional<int> listedCount =
            patterns.isEmpty() ? std::nullopt : std::optional(entries.count());
    std::vector<EntryTexts> texts;
    qint64 bytes = 0;
    for (const int entry : found) {
        const DetailTexts fields = entries.texts(entry);
        texts.push_back({fields[FileNameField], fields[OffsetField], fields[SizeField]});
        // A negative size counts as 0, so it cannot lower the total handed to the progress
        // display. The sum is 64-bit because two entries of 2,000,000,000 bytes already pass what
        // a 32-bit int holds.
        bytes += std::max(entries.record(entry).size, 0);
    }
    // Left empty by --extract-anyway, which lets the entries through both the dry run and
    // amongSettings().
    const std::vector<int> among = parser.isSet(anyway)
            ? std::vector<int>()
            : entriesAmongSettings(SettingsFolders::ofThisUser(), folder, texts);

    // Stands before makeFolder(), so a dry run makes no folder; it also takes an empty found.
    if (parser.isSet(dryRunOption))
        return worseStatus(foundStatus, dryRun(index, found, texts, among, folder));
    if (found.empty()) {
        // Nothing to write, and no folder made for it.
        return worseStatus(foundStatus, printOutput(extractedText(0, folder, listedCount) + u'\n')
                                                ? ExitDone
                                                : ExitSomeFailed);
    }
    // One such entry stops the whole extraction, before the folder is made; the dry run above
    // refuses only the entries concerned.
    if (const std::optional<Failure> failure = amongSettings(texts, among, folder)) {
        printFailure(*failure);
        return worseStatus(foundStatus, ExitSomeFailed);
    }
    if (const std::optional<Failure> failure = makeFolder(folder)) {
        printFailure(*failure);
        return worseStatus(foundStatus, ExitSomeFailed);
    }

    const ExtractionPlaces places{.archivePath = index.archivePath,
                                  .listedArchive = index.load.archive,
                                  .outputFolder = folder,
                                  .programFolder = programDirectory()};
    // An interruption noticed before the copying gives 130 whatever foundStatus holds; a folder
    // just made stays.
    if (interrupted())
        return ExitCancelled;
    const ExtractionResult result =
            extractShowingProgress(places, texts, bytes, options, parser.isSet(pause));
    const int reported = reportExtraction(result, folder, listedCount) ? ExitDone : ExitSomeFailed;
    // Three statuses meet: that of the index and patterns, that of writing the report, and that of
    // the extraction. A report that cannot be written counts as 1 even after a complete
    // extraction.
    return worseStatus(worseStatus(foundStatus, reported), extractionStatus(result, places));
}
