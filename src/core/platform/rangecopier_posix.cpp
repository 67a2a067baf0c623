#include "core/platform/rangecopier.h"

#include "core/platform/inputfile.h"
#include "core/platform/posixsupport.h"
#include "core/platform/savefile.h"
#include "core/platform/standardstream.h"

#include <sys/sendfile.h>

namespace {

// Below a few pages, splicing through the kernel costs more than it saves.
constexpr std::int64_t KernelCopyFrom = 64 * 1024;

// Whether the kernel refuses to copy between this pair of files with the call that failed so:
// the buffer goes on from there.
bool refusedByKernel(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Copies in the kernel with call (the offset to read at, and how many bytes) until count bytes
// are copied, the source ends or the kernel refuses the pair; false then.
template<typename Call>
bool copyInKernel(Call call, std::int64_t offset, std::int64_t count, RangeCopier::Result &result)
{
    while (result.copied < count) {
        off_t at = offset + result.copied;
        const ssize_t put = call(&at, std::size_t(count - result.copied));
        if (put > 0) {
            result.copied += put;
        } else if (put == 0) {
            return true;
        } else if (refusedByKernel(errno)) {
            return false;
        } else if (errno != EINTR) {
            // The kernel does not say which side failed; the disk being written fills up far
            // more often than the archive's fails to read.
            result.error = lastError();
            return true;
        }
    }
    return true;
}

} // namespace

RangeCopier::Result RangeCopier::copy(const InputFile &from, std::int64_t offset,
                                      std::int64_t count, SaveFile &to)
{
    Result result;
    if (m_kernelCopyCalls == 0)
        m_kernelRefused = true;
    else if (m_kernelCopyCalls > 0)
        --m_kernelCopyCalls;

    if (!m_kernelRefused && count >= KernelCopyFrom) {
        const auto call = [&](off_t *at, std::size_t size) {
            return ::copy_file_range(from.m_fd, at, to.m_fd, nullptr, size, 0);
        };
        if (copyInKernel(call, offset, count, result))
            return result;
        m_kernelRefused = true;
    }
    return copyThroughBuffer(from, offset, count,
                             [&](std::span<const char> bytes) { return to.write(bytes); }, result);
}

RangeCopier::Result RangeCopier::copy(const InputFile &from, std::int64_t offset,
                                      std::int64_t count, StandardStream &to)
{
    Result result;
    if (count >= KernelCopyFrom) {
        // Into a file; into a pipe, a file opened for appending or a device.
        const auto intoFile = [&](off_t *at, std::size_t size) {
            return ::copy_file_range(from.m_fd, at, to.m_fd, nullptr, size, 0);
        };
        const auto intoAnything = [&](off_t *at, std::size_t size) {
            return ::sendfile(to.m_fd, from.m_fd, at, size);
        };
        // A file opened for appending is refused with EBADF, where the other errors are the
        // files' own.
        if (copyInKernel(intoFile, offset, count, result) && result.error.value() != EBADF)
            return result;
        result.error.clear();
        if (copyInKernel(intoAnything, offset, count, result))
            return result;
    }
    return copyThroughBuffer(from, offset, count,
                             [&](std::span<const char> bytes) { return to.write(bytes); }, result);
}
