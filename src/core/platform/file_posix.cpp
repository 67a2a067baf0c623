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

std::filesystem::path temporaryBeside(const std::filesystem::path &target)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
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

std::error_code createFolder(const std::filesystem::path &path)
{
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        std::filesystem::create_directory(path, error);
    return error;
}

InputFile::~InputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::error_code InputFile::open(const std::filesystem::path &path)
{
    // Not blocking: a named pipe chosen as an archive would otherwise wait for a writer forever.
    // For regular files the flag changes nothing.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (m_fd < 0 || ::fstat(m_fd, &status) != 0)
        return lastError();
    m_device = status.st_dev;
    m_inode = status.st_ino;
    return {};
}

std::error_code InputFile::size(std::int64_t &size) const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0)
        return lastError();
    size = status.st_size;
    return {};
}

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
    // Renaming would replace a read-only file that opening it for writing would not, and would
    // fail on a folder only once every byte had been copied, if the disk had room for them.
    struct stat status {};
    m_targetExists = ::stat(target.c_str(), &status) == 0;
    if (m_targetExists) {
        if (S_ISDIR(status.st_mode))
            return {EISDIR, std::system_category()};
        if (::access(target.c_str(), W_OK) != 0)
            return lastError();
        m_targetDevice = status.st_dev;
        m_targetInode = status.st_ino;
    } else if (errno != ENOENT) {
        return lastError();
    }
    m_target = target;

#ifdef O_TMPFILE
    // An unnamed file in the target's folder: no name shows until commit links the whole file
    // in, nothing is left if the process dies, and a new target costs one entry in its folder
    // instead of a temporary one and a rename, which measured twice as slow here.
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    if (canLink) {
        const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return {};
        // File systems without unnamed files say so with these.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return lastError();
    }
#endif

    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryBeside(target);
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return {};
        if (errno != EEXIST)
            break;
    }
    const std::error_code error = lastError();
    m_temporary.clear();
    return error;
}

bool SaveFile::replaces(const InputFile &input) const
{
    return m_targetExists && m_targetDevice == input.m_device && m_targetInode == input.m_inode;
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
    std::error_code error = m_temporary.empty() ? linkUnnamed() : std::error_code();
    if (!error && !m_temporary.empty() && ::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        error = lastError();
    if (!error)
        m_temporary.clear();
    if (::close(std::exchange(m_fd, -1)) != 0 && !error)
        error = lastError();
    if (error)
        discard();
    return error;
}

// Gives the unnamed file the target's name; where the target exists, a temporary name that
// commit then renames over it.
std::error_code SaveFile::linkUnnamed()
{
    const auto link = [this](const std::filesystem::path &name) {
        // Linking the descriptor itself spares the walk through /proc; older kernels allow it
        // only to privileged processes.
        static bool direct = true;
        if (direct) {
            if (::linkat(m_fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
                return true;
            if (errno != EPERM && errno != ENOENT && errno != EINVAL)
                return false;
            direct = false;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (link(m_target))
        return {};
    if (errno != EEXIST)
        return lastError();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path temporary = temporaryBeside(m_target);
        if (link(temporary)) {
            m_temporary = temporary;
            return {};
        }
        if (errno != EEXIST)
            break;
    }
    return lastError();
}

void SaveFile::discard()
{
    if (m_fd >= 0)
        ::close(std::exchange(m_fd, -1));
    if (!m_temporary.empty())
        ::unlink(m_temporary.c_str());
    m_temporary.clear();
}
