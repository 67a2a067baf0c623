#include "core/archive/listedarchive.h"

#include "core/platform/paths.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

Failure archiveChanged(const QString &shownArchive)
{
    return {.number = ArchiveChanged,
            .description = u"The archive \"%1\" has changed since it was listed: open it "
                           u"again."_s.arg(shownArchive),
            .meetsEveryEntry = true};
}

} // namespace

std::optional<Failure> openListedArchive(const QString &archivePath,
                                         const std::optional<FileStamp> &listed,
                                         InputFile &archive, FileStamp &stamp)
{
    const QString shown = QDir::toNativeSeparators(archivePath);
    std::error_code error = archive.open(fileSystemPath(archivePath));
    if (!error)
        error = archive.stamp(stamp);
    if (error)
        return systemFailure(error, FailedOn::Archive, shown);
    if (listed && stamp != *listed)
        return archiveChanged(shown);
    return std::nullopt;
}

std::optional<Failure> checkStillListed(const InputFile &archive,
                                        const std::optional<FileStamp> &listed,
                                        const QString &shownArchive)
{
    if (!listed)
        return std::nullopt;
    FileStamp now;
    if (const std::error_code error = archive.stamp(now))
        return systemFailure(error, FailedOn::Archive, shownArchive);
    if (now != *listed)
        return archiveChanged(shownArchive);
    return std::nullopt;
}
