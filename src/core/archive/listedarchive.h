#pragma once

#include "core/platform/inputfile.h"
#include "core/failure.h"

#include <QString>

#include <optional>

// Opens the archive at archivePath for reading its entries, and fills in stamp. Refused: an
// archive that cannot be opened, and one that is no longer listed (another file at the path,
// or the same file changed): its entries may lie elsewhere now. With no listed stamp, any
// archive at the path is taken.
std::optional<Failure> openListedArchive(const QString &archivePath,
                                         const std::optional<FileStamp> &listed,
                                         InputFile &archive, FileStamp &stamp);

// Refuses archive, opened by openListedArchive(), once the file has changed since it was
// listed; shownArchive is its path for the message.
std::optional<Failure> checkStillListed(const InputFile &archive,
                                        const std::optional<FileStamp> &listed,
                                        const QString &shownArchive);
