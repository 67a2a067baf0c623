#pragma once

// What the fuzz targets share: a failed check that stops the target, and the input as an
// archive file in memory, named through /proc, which spares the disk.

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

// Aborts with what, said by target, where holds is false.
inline void require(const char *target, bool holds, const char *what)
{
    if (!holds) {
        std::fprintf(stderr, "%s: %s\n", target, what);
        std::abort();
    }
}

// The file in memory, the same for every input.
inline int memoryArchiveDescriptor()
{
    static const int fd = ::memfd_create("fuzz.arc", MFD_CLOEXEC);
    return fd;
}

// The file's path once it holds exactly size bytes of data.
inline const QString &writeMemoryArchive(const char *target, const uint8_t *data, size_t size)
{
    const int fd = memoryArchiveDescriptor();
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    require(target, fd >= 0 && ::ftruncate(fd, 0) == 0 && ::pwrite(fd, data, size, 0) == ssize_t(size),
            "cannot write the archive");
    return path;
}
