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

// When an archive is read, before and after: whether it is still the file that was listed.
enum class Reading { NotYet, Done };

// Refuses archive, opened by openListedArchive(), once the file has changed since it was
// listed (size, times, the open file's identity) or cannot be looked at; shownArchive is its
// path for the message. Once reading is done, the message says that it changed while it was
// read. Each failure concerns the archive: every later entry would meet it.
std::optional<Failure> checkStillListed(const InputFile &archive, const FileStamp &listed,
                                        const QString &shownArchive,
                                        Reading reading = Reading::NotYet);
