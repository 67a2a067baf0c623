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

std::optional<Failure> checkStillListed(const InputFile &archive, const FileStamp &listed,
                                        const QString &shownArchive, Reading reading)
{
    FileStamp now;
    if (const std::error_code error = archive.stamp(now)) {
        Failure failure = systemFailure(error, FailedOn::Archive, shownArchive);
        failure.meetsEveryEntry = true;
        return failure;
    }
    if (now == listed)
        return std::nullopt;
    if (reading == Reading::NotYet)
        return archiveChanged(shownArchive);
    return Failure{.number = ArchiveChanged,
                   .description = u"The archive \"%1\" changed while the entry was read from it: "
                                  u"open it again to extract from it. Nothing was written."_s.arg(
                                          shownArchive),
                   .meetsEveryEntry = true};
}
