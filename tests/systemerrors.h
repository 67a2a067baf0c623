#pragma once

#include "core/failure.h"

#include <QString>

#include <system_error>

#ifdef Q_OS_WIN
#include <winerror.h>
#else
#include <cerrno>
#endif

// The system's own numbers for the failures the tests bring about.
namespace SystemError {
#ifdef Q_OS_WIN
constexpr int NoSuchFile = ERROR_FILE_NOT_FOUND;
constexpr int FileInTheWay = ERROR_DIRECTORY;        // of a folder to be made or opened
constexpr int FolderInTheWay = ERROR_ACCESS_DENIED;  // of a file to be written
#else
constexpr int NoSuchFile = ENOENT;
constexpr int FileInTheWay = ENOTDIR;
constexpr int FolderInTheWay = EISDIR;
#endif
} // namespace SystemError

// The system's description of the failure with that number, without its full stop.
inline QString systemText(int number)
{
    return systemText(std::error_code(number, std::system_category()));
}

// How a message of a system failure ends: in the system's own words.
inline QString systemSays(int number)
{
    return QStringLiteral(" The system says: ") + systemText(number) + u'.';
}
