#include "extraction.h"

#include "entryrange.h"
#include "makepath.h"
#include "platform/file.h"
#include "platform/paths.h"

#include <algorithm>
#include <filesystem>

using namespace Qt::StringLiterals;

namespace {

// The name must stay below the program directory and name a file there.
std::optional<Failure> checkName(const QString &name)
{
    const QStringList parts = pathParts(name);
    if (parts.contains(u".."_s)) {
        return Failure{NameRefused,
                       u"The name \"%1\" is refused: its \"..\" would lead out of the program's "
                       u"folder."_s.arg(name)};
    }
    if (parts.last().isEmpty() || parts.last() == u"."_s) {
        return Failure{NameRefused,
                       u"The name \"%1\" is refused: it names a folder, not a file."_s.arg(name)};
    }
    return std::nullopt;
}

} // namespace

Extractor::Extractor(const QString &archivePath, const QString &outputFolder)
    : m_outputFolder(outputFolder)
{
    std::error_code error = m_archive.open(fileSystemPath(archivePath));
    if (!error)
        error = m_archive.size(m_archiveSize);
    if (error)
        m_openFailure = systemFailure(error);
}

ExtractOutcome Extractor::extract(const QString &fileNameText, const QString &offsetText,
                                  const QString &sizeText, const CopyProgress &progress)
{
    const std::variant<EntryRange, Failure> range = entryRange(offsetText, sizeText);
    if (const Failure *failure = std::get_if<Failure>(&range))
        return *failure;
    const EntryRange entry = std::get<EntryRange>(range);

    if (auto failure = checkName(fileNameText))
        return *failure;

    if (m_openFailure)
        return *m_openFailure;
    if (auto failure = rangePastEnd(entry, m_archiveSize))
        return *failure;

    const QString outputPath = m_outputFolder + u'\\' + fileNameText;
    const std::filesystem::path output = backslashFileSystemPath(outputPath);
    SaveFile file;
    // The folders are made where opening the file shows it cannot be done without them: for
    // "Extract all" into folders that exist, that spares a look at every folder of every path.
    if (file.open(output)) {
        if (auto failure = MakePath(outputPath))
            return *failure;
        if (std::error_code error = file.open(output))
            return systemFailure(error);
    }
    if (file.replaces(m_archive)) {
        return Failure{OutputIsArchive,
                       u"The entry would be written over the archive it is read from, \"%1\". "
                       u"The archive was left as it is."_s.arg(outputPath)};
    }
    ExtractOutcome outcome = copyRange(entry.offset, entry.size, file, progress);
    if (!std::holds_alternative<Extracted>(outcome))
        return outcome;
    if (std::error_code error = file.commit())
        return systemFailure(error);
    return Extracted{};
}

// Streams through a buffer of at most 1 MiB, so that memory does not grow with the entry.
// Measured here, reading and writing through a buffer outran the kernel's in-place copy for
// entries that do not start on a page boundary, as archive entries rarely do.
ExtractOutcome Extractor::copyRange(qint64 offset, qint64 size, SaveFile &file,
                                    const CopyProgress &progress)
{
    constexpr qint64 BufferSize = qint64(1) << 20;
    const std::size_t needed = std::size_t(std::min(size, BufferSize));
    if (m_buffer.size() < needed)
        m_buffer.resize(needed);

    for (qint64 copied = 0; copied < size;) {
        const std::size_t want = std::size_t(std::min(size - copied, BufferSize));
        std::size_t got = 0;
        if (std::error_code error = m_archive.readAt(offset + copied, {m_buffer.data(), want}, got))
            return systemFailure(error);
        if (got < want) {
            return Failure{RangePastEnd,
                           u"The archive ended after %1 of the entry's %2 bytes while they were "
                           u"copied. Nothing was written."_s.arg(copied + qint64(got)).arg(size)};
        }
        if (std::error_code error = file.write({m_buffer.data(), got}))
            return systemFailure(error);
        copied += qint64(got);
        if (progress && !progress(copied, size))
            return Cancelled{};
    }
    return Extracted{};
}

ExtractOutcome extractEntry(const ExtractRequest &request, const CopyProgress &progress)
{
    return Extractor(request.archivePath, request.outputFolder)
            .extract(request.fileNameText, request.offsetText, request.sizeText, progress);
}
