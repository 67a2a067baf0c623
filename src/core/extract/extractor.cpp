/*
 * Copies byte ranges of one archive into files below one output folder. The constructor opens both
 * and keeps any failure, which check() and extract() then return instead of working. For each
 * entry, check() turns the field texts into a range and a name, and extract() enters the folders,
 * opens the target, has copyRange() fill it and commits it last. The archive's stamp is compared
 * before and after the copy, so that bytes of a changed archive are never committed.
 */
#include "core/extract/extractor.h"

#include "core/archive/entryrange.h"
#include "core/archive/listedarchive.h"
#include "core/extract/entryname.h"
#include "core/platform/paths.h"

#include <QDir>

#include <algorithm>
#include <cerrno>

using namespace Qt::StringLiterals;

std::vector<EntryTexts> entryTextsOf(const EntryRecords &entries)
{
    std::vector<EntryTexts> texts;
    texts.reserve(std::size_t(entries.count()));
    for (int entry = 0; entry < entries.count(); ++entry)
        texts.push_back(EntryTexts::of(entries.texts(entry)));
    return texts;
}

Extractor::Extractor(const ExtractionPlaces &places, const ExtractionOptions &options)
    : m_options(options)
    , m_shownArchive(QDir::toNativeSeparators(places.archivePath))
    , m_copier(options.copy)
{
    m_setupFailure = openListedArchive(places.archivePath, places.listedArchive, m_archive,
                                       m_archiveStamp);
    if (m_setupFailure)
        return;
    // Unlisted, it must stay as it was opened.
    m_listedArchive = places.listedArchive.value_or(m_archiveStamp);
    // This must come before the folders are opened: m_folders keeps a pointer to *m_own and asks
    // it about each folder it enters. It needs the stamp that opening the archive has just filled
    // in.
    m_own.emplace(places.programFolder, places.archivePath, m_archiveStamp);
    m_setupFailure = m_folders.open(places.outputFolder, *m_own, places.shownOutputFolder);
}

std::variant<CheckedEntry, Failure> Extractor::check(const EntryTexts &entry) const
{
    if (m_setupFailure)
        return *m_setupFailure;
    const std::variant<EntryRange, Failure> range = entryRange(entry.offsetText, entry.sizeText);
    if (const Failure *failure = std::get_if<Failure>(&range))
        return *failure;
    std::variant<EntryName, Failure> name = EntryName::parse(entry.fileNameText);
    if (const Failure *failure = std::get_if<Failure>(&name))
        return *failure;
    // Looked at last, against the size stamped when the archive was opened: an entry with several
    // faults reports a bad field first, then its name, then this.
    if (auto failure = rangePastEnd(std::get<EntryRange>(range), m_archiveStamp.size))
        return *failure;
    return CheckedEntry{std::get<EntryRange>(range), std::move(std::get<EntryName>(name))};
}

ExtractOutcome Extractor::extract(const EntryTexts &entry, const CopyControl &control)
{
    const std::variant<CheckedEntry, Failure> checked = check(entry);
    if (const Failure *failure = std::get_if<Failure>(&checked))
        return *failure;
    return extract(std::get<CheckedEntry>(checked), control);
}

ExtractOutcome Extractor::extract(const CheckedEntry &entry, const CopyControl &control)
{
    if (m_setupFailure)
        return *m_setupFailure;
    // Before every entry: a change written while "Extract all" runs moves the entries after it.
    // Where the archive was looked at after the last entry's copy, a moment ago, the look after
    // this one's copy covers the time since.
    if (!std::exchange(m_checkedJustNow, false)) {
        // The flag is spent by the test above, so one look after a copy spares only the next
        // entry's look; an entry that ends early leaves it false, and the one after it looks
        // again.
        if (auto failure = checkStillListed(m_archive, m_listedArchive, m_shownArchive))
            return *failure;
    }

    const EntryName &name = entry.name;
    const auto innermost = m_folders.enter(name);
    if (const Failure *failure = std::get_if<Failure>(&innermost))
        return withOutputFolderGone(*failure);
    const OutputFolders::Innermost &folder = std::get<OutputFolders::Innermost>(innermost);

    SaveFile file(m_options.save);
    // The error is held back until both refusals below are tested: if the target is the archive or
    // one of the tool's own files, the user reads that rather than the system's error.
    const std::error_code openError = file.open(folder.folder, fileSystemName(name.file()));
    if (m_own->isArchive(folder.own, name.file(), file.former())) {
        return Failure{OutputIsArchive,
                       u"The entry would be written over the archive it is read from, \"%1\". "
                       u"The archive was left as it is."_s.arg(m_folders.shownFile(name))};
    }
    if (const std::optional<QString> why = m_own->refusesFile(folder.own, name.file(), file.former())) {
        const QString kept = file.former() ? u" The file there was left as it is."_s : QString();
        return Failure{OwnFileRefused, u"The file \"%1\" is not written: %2.%3"_s.arg(
                                               m_folders.shownFile(name), *why, kept)};
    }
    if (openError)
        return withOutputFolderGone(systemFailure(openError, FailedOn::File, m_folders.shownFile(name)));

    ExtractOutcome outcome = copyRange(entry.range, file, name, control);
    if (!std::holds_alternative<Extracted>(outcome))
        return outcome;
    // The bytes copied are those listed only if the archive is still the file it was when its
    // index was read: a rewrite during the copy leaves the target as it was.
    if (auto failure = checkStillListed(m_archive, m_listedArchive, m_shownArchive, Reading::Done))
        return *failure;
    // Set only once the look after the copy has passed. It holds even if commit() fails, since
    // that says nothing about the archive.
    m_checkedJustNow = true;
    if (std::error_code error = file.commit())
        return withOutputFolderGone(systemFailure(error, FailedOn::File, m_folders.shownFile(name)));
    return Extracted{};
}

Failure Extractor::withOutputFolderGone(Failure failure) const
{
    // Removed, the output folder takes nothing any more: no later entry can be written.
    if (m_folders.outputFolderGone()) {
        // Takes the place of whatever error the entry met, which would only be a consequence;
        // depth 0 names the output folder itself.
        failure = systemFailure({ENOENT, std::system_category()}, FailedOn::Folder,
                                m_folders.shownPath({}, 0));
        failure.meetsEveryEntry = true;
    }
    return failure;
}

ExtractOutcome Extractor::copyRange(const EntryRange &range, SaveFile &file, const EntryName &path,
                                    const CopyControl &control)
{
    const auto [offset, size] = range;
    // Reported before the loop, so that an entry of size 0, for which the loop never runs, is
    // still reported once.
    if (control.sink)
        control.sink->reached({control.entry, 0, size, control.worker}, control.stop);
    // Steps of a few MiB: progress and a cancel act between them.
    constexpr qint64 Step = qint64(4) << 20;
    for (qint64 copied = 0; copied < size;) {
        if (control.stop.stop_requested())
            return Cancelled{};
        // The last step takes what is left: 10 MiB are copied in steps of 4, 4 and 2.
        const qint64 want = std::min(size - copied, Step);
        const RangeCopier::Result step = m_copier.copy(m_archive, offset + copied, want, file);
        // A failed write concerns this entry's file alone, so a list may go on. A failed read,
        // below, is the archive's and is marked as meeting every entry.
        if (step.error && !step.whileReading)
            return systemFailure(step.error, FailedOn::File, m_folders.shownFile(path));
        if (step.error) {
            Failure failure = systemFailure(step.error, FailedOn::Archive, m_shownArchive);
            failure.meetsEveryEntry = true;
            return failure;
        }
        copied += step.copied;
        // Fewer bytes than asked for, without an error, mean the archive ended early. Going on
        // would ask for the same missing bytes again.
        if (step.copied < want) {
            return Failure{.number = RangePastEnd,
                           .description = u"The archive \"%1\" ended after %2 of the entry's %3 "
                                          u"bytes while they were copied. Nothing was written."_s
                                                  .arg(m_shownArchive)
                                                  .arg(copied)
                                                  .arg(size),
                           .meetsEveryEntry = true};
        }
        if (control.sink)
            control.sink->reached({control.entry, copied, size, control.worker}, control.stop);
    }
    // Catches a stop requested during the last step or for an empty entry, where the loop has no
    // further test; extract() then returns before commit().
    if (control.stop.stop_requested())
        return Cancelled{};
    return Extracted{};
}
