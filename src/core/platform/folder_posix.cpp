#include "core/platform/folder.h"

#include "core/platform/posixsupport.h"
#include "core/platform/systemerror.h"

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace {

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

} // namespace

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
    return stampOf(m_fd, stamp);
}

std::error_code Folder::refusesNewFiles() const
{
    return ::faccessat(m_fd, ".", W_OK, AT_EACCESS) == 0 ? std::error_code() : lastError();
}

std::error_code Folder::lookUp(const std::filesystem::path &name, std::optional<Entry> &entry) const
{
    entry.reset();
    struct stat status {};
    if (::fstatat(m_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::error_code() : lastError();
    Entry found;
    found.stamp = stampOf(status);
    found.executable = S_ISREG(status.st_mode) && (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
    if (S_ISDIR(status.st_mode)) {
        found.kind = Entry::Kind::Folder;
    } else if (S_ISLNK(status.st_mode)) {
        found.kind = Entry::Kind::Link;
    } else if (::faccessat(m_fd, name.c_str(), W_OK, 0) != 0) {
        // Read-only where no one may write the file: its mode lets no one, or an attribute
        // (immutable) stops even root. Where its owner may, this user is not allowed to. A
        // read-only file system or a running program say so with numbers of their own.
        const std::error_code refused = lastError();
        const bool noOneMayWrite = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
        const bool readOnly = refused.value() == EPERM
                || (refused.value() == EACCES && noOneMayWrite);
        found.writeRefused = readOnly ? withKind(refused, SystemErrorKind::ReadOnlyFile) : refused;
    }
    entry = found;
    return {};
}

bool Folder::isGone() const
{
    struct stat status {};
    return ::fstat(m_fd, &status) == 0 && status.st_nlink == 0;
}
