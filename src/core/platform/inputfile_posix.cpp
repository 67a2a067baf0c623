/*
 * Keeps one descriptor per InputFile: open() and adopt() close the one held and put another in its
 * place, and readAt() names its offset in every pread, so reads on several threads share no file
 * position.
 */
#include "core/platform/inputfile.h"

#include "core/platform/posixsupport.h"

#include <fcntl.h>

InputFile::~InputFile()
{
    closeIfOpen(m_fd);
}

std::error_code InputFile::open(const std::filesystem::path &path)
{
    closeIfOpen(m_fd);
    // Not blocking: a named pipe chosen as an archive would otherwise wait for a writer forever.
    // For regular files the flag changes nothing.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0)
        return lastError();
    return {};
}

std::error_code InputFile::adopt(NativeHandle handle)
{
    closeIfOpen(m_fd);
    struct stat status {};
    // fstat doubles as the test that handle is an open descriptor; m_fd takes it only afterwards,
    // so a refused one is not taken over.
    if (::fstat(handle, &status) != 0)
        return lastError();
    m_fd = handle;
    return {};
}

NativeHandle InputFile::nativeHandle() const
{
    return m_fd;
}

std::error_code InputFile::stamp(FileStamp &stamp) const
{
    return stampOf(m_fd, stamp);
}

std::error_code InputFile::readAt(std::int64_t offset, std::span<char> buffer,
                                  std::size_t &count) const
{
    count = 0;
    while (count < buffer.size()) {
        // pread may deliver less than asked: if 60 of 100 bytes arrive, the next call asks for 40
        // at offset + 60.
        const ssize_t got = ::pread(m_fd, buffer.data() + count, buffer.size() - count,
                                    offset + std::int64_t(count));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (got == 0)
            break;
        count += std::size_t(got);
    }
    return {};
}
