#include "core/platform/rangecopier.h"

#include "core/platform/inputfile.h"
#include "core/platform/posixsupport.h"
#include "core/platform/savefile.h"

RangeCopier::Result RangeCopier::copy(const InputFile &from, std::int64_t offset,
                                      std::int64_t count, SaveFile &to)
{
    Result result;
    if (m_kernelCopyCalls == 0)
        m_kernelRefused = true;
    else if (m_kernelCopyCalls > 0)
        --m_kernelCopyCalls;

    // Below a few pages, splicing through the kernel costs more than it saves.
    constexpr std::int64_t KernelCopyFrom = 64 * 1024;
    while (!m_kernelRefused && count >= KernelCopyFrom && result.copied < count) {
        off_t at = offset + result.copied;
        const ssize_t put = ::copy_file_range(from.m_fd, &at, to.m_fd, nullptr,
                                              std::size_t(count - result.copied), 0);
        if (put > 0) {
            result.copied += put;
        } else if (put == 0) {
            return result;
        } else if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
            // This pair of files cannot be copied in the kernel: the buffer goes on from here.
            m_kernelRefused = true;
        } else if (errno != EINTR) {
            // The kernel does not say which side failed; the disk being written fills up far
            // more often than the archive's fails to read.
            result.error = lastError();
            return result;
        }
    }

    return copyThroughBuffer(from, offset, count, to, result);
}
