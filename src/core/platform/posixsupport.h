#pragma once

// What the Linux sources of the file layer share.

#include "core/platform/filestamp.h"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

// The error of the last failed system call.
inline std::error_code lastError()
{
    return {errno, std::system_category()};
}

inline std::int64_t nanoseconds(const timespec &time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

inline FileStamp stampOf(const struct stat &status)
{
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
            nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

inline std::error_code stampOf(int fd, FileStamp &stamp)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return lastError();
    stamp = stampOf(status);
    return {};
}

inline void closeIfOpen(int &fd)
{
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}
