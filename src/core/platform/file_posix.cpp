#include "file.h"

#include "temporaryname.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::error_code lastError()
{
    return {errno, std::system_category()};
}

std::int64_t nanoseconds(const timespec &time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStamp stampOf(const struct stat &status)
{
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
            nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}

struct Mount
{
    std::uint64_t id = 0;  // zero where the kernel does not tell (before Linux 5.8)
    std::uint64_t device = 0;
};

// Which mount the folder open as fd belongs to. A bind mount of a folder of the same file
// system has the same device, but a mount ID of its own.
std::optional<Mount> mountOf(int fd)
{
    struct statx status {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0)
        return std::nullopt;
    Mount mount;
    if (status.stx_mask & STATX_MNT_ID)
        mount.id = status.stx_mnt_id;
    mount.device = makedev(status.stx_dev_major, status.stx_dev_minor);
    return mount;
}

// Whether closing a file in the folder open as fd may report a write error: network and user
// space file systems write at the close; these local ones have nothing left to do then.
bool closeMayFail(int fd)
{
    constexpr long Ext = 0xEF53, Tmpfs = 0x01021994, Xfs = 0x58465342, Btrfs = 0x9123683E;
    struct statfs status {};
    if (::fstatfs(fd, &status) != 0)
        return true;
    const long type = long(status.f_type);
    return type != Ext && type != Tmpfs && type != Xfs && type != Btrfs;
}

// Linking by the descriptor itself spares the walk through /proc; kernels allow it only to
// privileged processes, which the first refusal tells for the rest of the run.
std::atomic<bool> linkByDescriptor = true;

// Gives the unnamed file open as fd the name in folder; errno says why not.
bool linkIn(int fd, int folder, const char *name)
{
    if (linkByDescriptor) {
        if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EPERM && errno != ENOENT && errno != EINVAL)
            return false;
        linkByDescriptor = false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0;
}

// Closes fd and says whether the file system reported an error, as some report a late write
// error only then.
std::error_code closeReporting(int fd)
{
    if (::close(fd) != 0)
        return lastError();
    if (FileTesting::closeFailsWith)
        return {FileTesting::closeFailsWith, std::system_category()};
    return {};
}

// Temporary files made before this moment belong to an earlier run.
const std::int64_t RunStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return nanoseconds(now);
}();

void closeIfOpen(int &fd)
{
    if (fd >= 0)
        ::close(std::exchange(fd, -1));
}

} // namespace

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

std::error_code InputFile::stamp(FileStamp &stamp) const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0)
        return lastError();
    stamp = stampOf(status);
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

Folder::~Folder()
{
    closeIfOpen(m_fd);
}

Folder::Folder(Folder &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_mount(other.m_mount)
    , m_device(other.m_device)
    , m_closeMayFail(other.m_closeMayFail)
{
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    if (this != &other) {
        closeIfOpen(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_mount = other.m_mount;
        m_device = other.m_device;
        m_closeMayFail = other.m_closeMayFail;
    }
    return *this;
}

std::error_code Folder::open(const std::filesystem::path &path)
{
    closeIfOpen(m_fd);
    m_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return lastError();
    const std::optional<Mount> mount = mountOf(m_fd);
    if (!mount) {
        const std::error_code error = lastError();
        closeIfOpen(m_fd);
        return error;
    }
    m_mount = mount->id;
    m_device = mount->device;
    m_closeMayFail = closeMayFail(m_fd);
    return {};
}

Folder::Child Folder::openChild(const std::filesystem::path &name, Folder &child,
                                std::error_code &error) const
{
    // Not following a link in the last component, the open fails on one; opened by its handle,
    // the folder cannot be swapped for a link between a check and its use.
    constexpr int Flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(m_fd, name.c_str(), Flags);
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(m_fd, name.c_str(), 0777) != 0 && errno != EEXIST) {
            error = lastError();
            return Child::Failed;
        }
        fd = ::openat(m_fd, name.c_str(), Flags);
    }
    if (fd < 0) {
        error = lastError();
        // A link to a folder fails as not a folder, one to anything else as a link.
        struct stat status {};
        if ((errno == ELOOP || errno == ENOTDIR)
            && ::fstatat(m_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISLNK(status.st_mode))
            return Child::IsLink;
        return Child::Failed;
    }
    const std::optional<Mount> mount = mountOf(fd);
    if (!mount) {
        error = lastError();
        ::close(fd);
        return Child::Failed;
    }
    if (mount->device != m_device || (mount->id && m_mount && mount->id != m_mount)) {
        ::close(fd);
        return Child::IsMountPoint;
    }
    closeIfOpen(child.m_fd);
    child.m_fd = fd;
    child.m_mount = mount->id;
    child.m_device = mount->device;
    // The same mount: the same file system.
    child.m_closeMayFail = m_closeMayFail;
    return Child::Opened;
}

std::error_code Folder::stamp(FileStamp &stamp) const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0)
        return lastError();
    stamp = stampOf(status);
    return {};
}

std::optional<FileStamp> Folder::childStamp(const std::filesystem::path &name) const
{
    struct stat status {};
    if (::fstatat(m_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return stampOf(status);
}

void Folder::removeStaleTemporaries() const
{
    const int listing = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        struct stat status {};
        if (::fstatat(m_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && S_ISREG(status.st_mode) && nanoseconds(status.st_mtim) < RunStart)
            ::unlinkat(m_fd, entry->d_name, 0);
    }
    ::closedir(dir);
}

SaveFile::~SaveFile()
{
    discard();
}

std::error_code SaveFile::open(const Folder &folder, const std::filesystem::path &name)
{
    discard();
    m_folder = folder.m_fd;
    m_closeMayFail = folder.m_closeMayFail;
    m_name = name;
    m_former.reset();

    // Renaming would replace a read-only file that opening it for writing would not, and would
    // fail on a folder only once every byte had been copied, if the disk had room for them.
    struct stat status {};
    if (::fstatat(m_folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(status.st_mode))
            return {EISDIR, std::system_category()};
        if (!S_ISLNK(status.st_mode)) {
            m_former = stampOf(status);
            if (::faccessat(m_folder, name.c_str(), W_OK, 0) != 0)
                return lastError();
        }
    } else if (errno != ENOENT) {
        return lastError();
    }

#ifdef O_TMPFILE
    // An unnamed file in the folder: no name shows until commit links the whole file in,
    // nothing is left if the process dies, and a new target costs one entry in its folder
    // instead of a temporary one and a rename.
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    if (canLink && !FileTesting::namedTemporaryOnly) {
        m_fd = ::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return {};
        // File systems without unnamed files say so with these.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return lastError();
    }
#endif

    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryName();
        m_fd = ::openat(m_folder, m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0)
            return {};
        if (errno != EEXIST)
            break;
    }
    const std::error_code error = lastError();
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
    if (!m_temporary.empty()) {
        // Closed first: the file takes the target's name only once the close has succeeded.
        std::error_code error = closeReporting(std::exchange(m_fd, -1));
        if (!error)
            error = renameTemporary();
        if (error)
            discard();
        return error;
    }

    // An unnamed file is linked in by its descriptor, so it is still open then. Where the file
    // system writes at the close, it does so at the close of any descriptor of the file:
    // closing a second one first reports a late write error while nothing has been named yet.
    std::error_code error;
    if (m_closeMayFail) {
        const int second = ::dup(m_fd);
        if ((error = second < 0 ? lastError() : closeReporting(second))) {
            discard();
            return error;
        }
    }
    if (linkIn(m_fd, m_folder, m_name.c_str())) {
        // The flush has run: a close that still fails leaves no file rather than a doubtful one.
        if ((error = closeReporting(std::exchange(m_fd, -1))))
            ::unlinkat(m_folder, m_name.c_str(), 0);
        return error;
    }
    if (errno != EEXIST) {
        error = lastError();
        discard();
        return error;
    }
    // The target exists: a temporary name, which is then renamed over it.
    error = {EEXIST, std::system_category()};
    for (int attempt = 0; attempt < 100 && error.value() == EEXIST; ++attempt) {
        const std::string temporary = temporaryName();
        if (linkIn(m_fd, m_folder, temporary.c_str())) {
            m_temporary = temporary;
            error.clear();
        } else {
            error = lastError();
        }
    }
    if (!error)
        error = closeReporting(std::exchange(m_fd, -1));
    if (!error)
        error = renameTemporary();
    if (error)
        discard();
    return error;
}

std::error_code SaveFile::renameTemporary()
{
    if (FileTesting::beforeRename)
        FileTesting::beforeRename();
    if (::renameat(m_folder, m_temporary.c_str(), m_folder, m_name.c_str()) != 0)
        return lastError();
    m_temporary.clear();
    return {};
}

void SaveFile::discard()
{
    closeIfOpen(m_fd);
    if (!m_temporary.empty())
        ::unlinkat(m_folder, m_temporary.c_str(), 0);
    m_temporary.clear();
}

RangeCopier::Result RangeCopier::copy(const InputFile &from, std::int64_t offset,
                                      std::int64_t count, SaveFile &to)
{
    Result result;
    if (FileTesting::kernelCopyRefusedAfter == 0)
        m_kernelRefused = true;
    else if (FileTesting::kernelCopyRefusedAfter > 0)
        --FileTesting::kernelCopyRefusedAfter;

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

std::vector<FileStamp> loadedFileStamps()
{
    std::vector<FileStamp> stamps;
    struct stat status {};
    if (::stat("/proc/self/exe", &status) == 0)
        stamps.push_back(stampOf(status));
    // The main program comes with an empty name, the vDSO with one that is not a file.
    ::dl_iterate_phdr(
            [](dl_phdr_info *info, std::size_t, void *to) {
                struct stat status {};
                if (info->dlpi_name && *info->dlpi_name && ::stat(info->dlpi_name, &status) == 0)
                    static_cast<std::vector<FileStamp> *>(to)->push_back(stampOf(status));
                return 0;
            },
            &stamps);
    return stamps;
}
