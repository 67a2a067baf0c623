/*
 * Reads files by position and replaces files whole, through POSIX calls. A save goes into a new
 * temporary file in the target's folder, and commit() renames that over the target, whose old
 * content stays in place until then. The order is open(), write() as often as needed, then
 * commit(); a SaveFile destroyed before commit() succeeds removes its temporary file. Errors come
 * back as errno values in the system category.
 */
#include "file.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code lastError()
{
    return {errno, std::system_category()};
}

// The same folder keeps both names on one file system, as rename() needs: data.bin gives a name
// like data.bin.k3x9ab.part.
std::filesystem::path temporaryBeside(const std::filesystem::path &target)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    // Both bounds are inclusive: 36 characters and the closing zero make 37 bytes, less 2 is 35,
    // the last character's index.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i)
        suffix += Letters[pick(random)];
    suffix += ".part";
    std::filesystem::path temporary = target;
    temporary += suffix;
    return temporary;
}

} // namespace

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::error_code InputFile::open(const std::filesystem::path &path)
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return m_fd < 0 ? lastError() : std::error_code();
}

std::error_code InputFile::size(std::int64_t &size) const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0)
        return lastError();
    size = status.st_size;
    return {};
}

// The end of the file is no error: it returns success with count below the buffer's size, which
// the caller has to compare.
std::error_code InputFile::readAt(std::int64_t offset, std::span<char> buffer,
                                  std::size_t &count) const
{
    count = 0;
    while (count < buffer.size()) {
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

SaveFile::~SaveFile()
{
    discard();
}

std::error_code SaveFile::open(const std::filesystem::path &target)
{
    // Renaming would replace a read-only file that opening it for writing would not.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
        return lastError();
    // And it would fail on a folder only after every byte had been copied, if the disk had
    // room for them all.
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
        return {EISDIR, std::system_category()};

    m_target = target;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryBeside(target);
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return {};
        if (errno != EEXIST)
            break;
    }
    const std::error_code error = lastError();
    // Forgotten, so that discard() does not unlink a file of that name which this object did not
    // create.
    m_temporary.clear();
    return error;
}

std::error_code SaveFile::write(std::span<const char> bytes)
{
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t put = ::write(m_fd, bytes.data() + written, bytes.size() - written);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        written += std::size_t(put);
    }
    return {};
}

std::error_code SaveFile::commit()
{
    // Given up before close(), so that discard() does not close the same number again when close()
    // reports an error.
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        const std::error_code error = lastError();
        discard();
        return error;
    }
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        // Taken before discard(), whose own calls may overwrite errno.
        const std::error_code error = lastError();
        discard();
        return error;
    }
    m_temporary.clear();
    return {};
}

void SaveFile::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}
