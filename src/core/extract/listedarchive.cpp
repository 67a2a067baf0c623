/*
 * Opens an archive for reading and makes sure it is still the file that was listed. The stamp is
 * taken from the opened file, then compared.
 */
#include "listedarchive.h"

#include "platform/paths.h"

#include <QDir>

using namespace Qt::StringLiterals;

std::optional<Failure> openListedArchive(const QString &archivePath,
                                         const std::optional<FileStamp> &listed,
                                         InputFile &archive, FileStamp &stamp)
{
    const QString shown = QDir::toNativeSeparators(archivePath);
    std::error_code error = archive.open(fileSystemPath(archivePath));
    if (!error)
        error = archive.stamp(stamp);
    if (error)
        return systemFailure(error, shown);
    // Without a listed stamp there is nothing to compare, and the caller gets the stamp just
    // taken.
    if (listed && stamp != *listed) {
        return Failure{ArchiveChanged,
                       u"The archive \"%1\" has changed since it was listed: open it again to "
                       u"extract from it. Nothing was written."_s.arg(shown)};
    }
    return std::nullopt;
}
