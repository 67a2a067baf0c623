#include "extraction.h"

#include "entryname.h"
#include "entryrange.h"
#include "listedarchive.h"
#include "platform/paths.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

Extractor::Extractor(const ExtractionPlaces &places)
    : m_listedArchive(places.listedArchive)
    , m_shownArchive(QDir::toNativeSeparators(places.archivePath))
    , m_own(places.programFolder)
{
    m_setupFailure = openListedArchive(places.archivePath, places.listedArchive, m_archive,
                                       m_archiveStamp);
    if (!m_setupFailure)
        m_setupFailure = m_folders.open(places.outputFolder);
}

ExtractOutcome Extractor::extract(const QString &fileNameText, const QString &offsetText,
                                  const QString &sizeText, const CopyProgress &progress)
{
    const std::variant<EntryRange, Failure> range = entryRange(offsetText, sizeText);
    if (const Failure *failure = std::get_if<Failure>(&range))
        return *failure;
    const EntryRange entry = std::get<EntryRange>(range);

    std::variant<QStringList, Failure> named = entryParts(fileNameText);
    if (const Failure *failure = std::get_if<Failure>(&named))
        return *failure;
    QStringList folders = std::move(std::get<QStringList>(named));
    const QString fileName = folders.takeLast();

    if (m_setupFailure)
        return *m_setupFailure;
    // Before every entry: a change written while "Extract all" runs moves the entries after it.
    if (auto failure = checkStillListed(m_archive, m_listedArchive, m_shownArchive))
        return *failure;
    if (auto failure = rangePastEnd(entry, m_archiveStamp.size))
        return *failure;

    const auto innermost = m_folders.MakePath(folders, m_own);
    if (const Failure *failure = std::get_if<Failure>(&innermost))
        return *failure;
    const OutputFolders::Innermost &folder = std::get<OutputFolders::Innermost>(innermost);

    // Spelt out only for a message: most entries need none.
    const auto shownFile = [&] { return m_folders.shownPath(folders, folders.size(), fileName); };
    SaveFile file;
    const std::error_code openError = file.open(folder.folder, fileSystemName(fileName));
    if (file.former() && file.former()->isSameFile(m_archiveStamp)) {
        return Failure{OutputIsArchive,
                       u"The entry would be written over the archive it is read from, \"%1\". "
                       u"The archive was left as it is."_s.arg(shownFile())};
    }
    if (const std::optional<QString> why = m_own.refusesFile(folder.stamp, fileName, file.former())) {
        return Failure{OwnFileRefused, u"The file \"%1\" is refused: %2. It was left as it is."_s
                                               .arg(shownFile(), *why)};
    }
    if (openError)
        return systemFailure(openError, shownFile());

    ExtractOutcome outcome = copyRange(entry, file, folders, fileName, progress);
    if (!std::holds_alternative<Extracted>(outcome))
        return outcome;
    if (std::error_code error = file.commit())
        return systemFailure(error, shownFile());
    return Extracted{};
}

ExtractOutcome Extractor::copyRange(const EntryRange &entry, SaveFile &file,
                                    const QStringList &folders, const QString &fileName,
                                    const CopyProgress &progress)
{
    const auto [offset, size] = entry;
    // Steps of a few MiB: progress and a cancel act between them.
    constexpr qint64 Step = qint64(4) << 20;
    for (qint64 copied = 0; copied < size;) {
        const qint64 want = std::min(size - copied, Step);
        const RangeCopier::Result step = m_copier.copy(m_archive, offset + copied, want, file);
        if (step.error)
            return systemFailure(step.error, step.whileReading
                                                     ? m_shownArchive
                                                     : m_folders.shownPath(folders, folders.size(), fileName));
        copied += step.copied;
        if (step.copied < want) {
            return Failure{RangePastEnd,
                           u"The archive \"%1\" ended after %2 of the entry's %3 bytes while "
                           u"they were copied. Nothing was written."_s.arg(m_shownArchive)
                                   .arg(copied)
                                   .arg(size)};
        }
        if (progress && !progress(copied, size))
            return Cancelled{};
    }
    return Extracted{};
}

ExtractOutcome extractEntry(const ExtractRequest &request, const CopyProgress &progress)
{
    return Extractor(request.places)
            .extract(request.fileNameText, request.offsetText, request.sizeText, progress);
}
