#include "core/extract/extractor.h"

#include "core/archive/entryrange.h"
#include "core/archive/listedarchive.h"
#include "core/extract/entryname.h"
#include "core/platform/paths.h"
#include "core/platform/systemerror.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

Extractor::Extractor(const ExtractionPlaces &places, const ExtractionOptions &options)
    : m_options(options)
    , m_listedArchive(places.listedArchive)
    , m_shownArchive(QDir::toNativeSeparators(places.archivePath))
    , m_own(places.programFolder)
    , m_copier(options.copy)
{
    m_setupFailure = openListedArchive(places.archivePath, places.listedArchive, m_archive,
                                       m_archiveStamp);
    if (!m_setupFailure)
        m_setupFailure = m_folders.open(places.outputFolder, places.shownOutputFolder);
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
    if (auto failure = checkStillListed(m_archive, m_listedArchive, m_shownArchive))
        return *failure;

    const EntryName &path = entry.name;
    const auto innermost = m_folders.enter(path, m_own);
    if (const Failure *failure = std::get_if<Failure>(&innermost))
        return *failure;
    const OutputFolders::Innermost &folder = std::get<OutputFolders::Innermost>(innermost);

    SaveFile file(m_options.save);
    const std::error_code openError = file.open(folder.folder, fileSystemName(path.file()));
    if (file.former() && file.former()->isSameFile(m_archiveStamp)) {
        return Failure{OutputIsArchive,
                       u"The entry would be written over the archive it is read from, \"%1\". "
                       u"The archive was left as it is."_s.arg(m_folders.shownFile(path))};
    }
    if (const std::optional<QString> why = m_own.refusesFile(folder.stamp, path.file(), file.former())) {
        const QString kept = file.former() ? u" The file there was left as it is."_s : QString();
        return Failure{OwnFileRefused, u"The file \"%1\" is not written: %2.%3"_s.arg(
                                               m_folders.shownFile(path), *why, kept)};
    }
    if (openError) {
        Failure failure = systemFailure(openError, FailedOn::File, m_folders.shownFile(path));
        // Where no file may be made in the output folder itself, none of the entries can be
        // written there, nor can their folders be made. A file there that this user may not
        // replace is that file's own refusal.
        if (path.parts().size() == 1 && !file.former()
            && systemErrorKind(openError) == SystemErrorKind::NoPermission)
            failure.meetsEveryEntry = true;
        return failure;
    }

    ExtractOutcome outcome = copyRange(entry.range, file, path, control);
    if (!std::holds_alternative<Extracted>(outcome))
        return outcome;
    if (std::error_code error = file.commit())
        return systemFailure(error, FailedOn::File, m_folders.shownFile(path));
    return Extracted{};
}

ExtractOutcome Extractor::copyRange(const EntryRange &range, SaveFile &file, const EntryName &path,
                                    const CopyControl &control)
{
    const auto [offset, size] = range;
    if (control.sink)
        control.sink->reached({control.entry, 0, size}, control.stop);
    // Steps of a few MiB: progress and a cancel act between them.
    constexpr qint64 Step = qint64(4) << 20;
    for (qint64 copied = 0; copied < size;) {
        if (control.stop.stop_requested())
            return Cancelled{};
        const qint64 want = std::min(size - copied, Step);
        const RangeCopier::Result step = m_copier.copy(m_archive, offset + copied, want, file);
        if (step.error) {
            if (step.whileReading)
                return systemFailure(step.error, FailedOn::Archive, m_shownArchive);
            return systemFailure(step.error, FailedOn::File, m_folders.shownFile(path));
        }
        copied += step.copied;
        if (step.copied < want) {
            return Failure{RangePastEnd,
                           u"The archive \"%1\" ended after %2 of the entry's %3 bytes while "
                           u"they were copied. Nothing was written."_s.arg(m_shownArchive)
                                   .arg(copied)
                                   .arg(size)};
        }
        if (control.sink)
            control.sink->reached({control.entry, copied, size}, control.stop);
    }
    if (control.stop.stop_requested())
        return Cancelled{};
    return Extracted{};
}
