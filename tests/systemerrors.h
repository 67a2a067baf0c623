#pragma once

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
constexpr int FileInTheWay = ERROR_ALREADY_EXISTS;  // of a folder to be made
constexpr int FolderInTheWay = ERROR_ACCESS_DENIED; // of a file to be written
#else
constexpr int NoSuchFile = ENOENT;
constexpr int FileInTheWay = EEXIST;
constexpr int FolderInTheWay = EISDIR;
#endif
} // namespace SystemError

// The system's description of the failure with that number.
inline QString systemText(int number)
{
    return QString::fromLocal8Bit(std::system_category().message(number));
}
