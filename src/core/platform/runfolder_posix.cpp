#include "core/platform/runfolder.h"

#include "core/platform/posixsupport.h"

#include <QDir>
#include <QFile>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>

using namespace Qt::StringLiterals;

namespace {

constexpr std::string_view Prefix = "veltrane-";
constexpr int Attempts = 16;

// The names mkdtemp makes from "veltrane-XXXXXX".
bool isRunFolderName(std::string_view name)
{
    if (name.size() != Prefix.size() + 6 || !name.starts_with(Prefix))
        return false;
    for (const char c : name.substr(Prefix.size())) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The names in the folder open as fd, but "." and "..".
std::vector<std::string> namesIn(int fd)
{
    std::vector<std::string> names;
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return names;
    }
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    return names;
}

// Removes everything in the folder open as fd. A folder in it is opened from it, without
// following a link; a link is removed itself, never what it leads to.
void removeContents(int fd)
{
    for (const std::string &name : namesIn(fd)) {
        const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) {
            ::unlinkat(fd, name.c_str(), 0);
            continue;
        }
        removeContents(child);
        ::close(child);
        ::unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
}

// Removes the folder open as fd, called name in the folder open as parent, with everything in
// it; the name itself only while it still names that very folder.
void removeFolder(int parent, const char *name, int fd)
{
    removeContents(fd);
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && ::fstatat(parent, name, &named, AT_SYMLINK_NOFOLLOW) == 0
        && isSameFile(opened, named))
        ::unlinkat(parent, name, AT_REMOVEDIR);
}

bool isPrivateFolder(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

} // namespace

RunFolder::~RunFolder()
{
    if (m_fd >= 0)
        removeFolder(m_parent, QFile::encodeName(m_name).constData(), m_fd);
    // Closing the folder gives up its lock.
    closeIfOpen(m_fd);
    closeIfOpen(m_parent);
}

QString RunFolder::parentFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &status) == 0 && isPrivateFolder(status))
        return QFile::decodeName(runtime);
    return QDir::tempPath();
}

void RunFolder::removeAbandoned(const QString &parent)
{
    const int parentFd = ::open(QFile::encodeName(parent).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return;
    for (const std::string &name : namesIn(parentFd)) {
        if (!isRunFolderName(name))
            continue;
        struct stat named {};
        if (::fstatat(parentFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISDIR(named.st_mode) || named.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        // A run that lives holds the lock; one that is just making its folder takes it after
        // this has, finds its folder gone and makes another.
        if (::fstat(fd, &opened) == 0 && isSameFile(opened, named) && opened.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeFolder(parentFd, name.c_str(), fd);
        ::close(fd);
    }
    ::close(parentFd);
}

std::error_code RunFolder::make(const QString &parent)
{
    const QByteArray parentPath = QFile::encodeName(parent);
    m_parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_parent < 0)
        return lastError();
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        QByteArray path = QFile::encodeName(QDir(parent).filePath(u"veltrane-XXXXXX"_s));
        if (!::mkdtemp(path.data()))
            return lastError();
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        const int fd = ::openat(m_parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return lastError();
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            const std::error_code error = lastError();
            ::close(fd);
            return error;
        }
        // What mkdtemp made is the user's own, mode 0700; anything else is refused.
        if (!isPrivateFolder(opened)) {
            ::close(fd);
            return std::make_error_code(std::errc::permission_denied);
        }
        // Another run that removes abandoned folders may have taken the lock, or removed the
        // folder, between its making and now: then it goes, and another is made.
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(m_parent, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && isSameFile(opened, named)) {
            m_fd = fd;
            m_name = QFile::decodeName(name);
            m_path = QFile::decodeName(path);
            return {};
        }
        ::close(fd);
    }
    return std::make_error_code(std::errc::resource_unavailable_try_again);
}

std::error_code RunFolder::makeFolder(const QString &name, Folder &folder) const
{
    if (::mkdirat(m_fd, QFile::encodeName(name).constData(), 0700) != 0)
        return lastError();
    return openFolder(name, folder);
}

std::error_code RunFolder::openFolder(const QString &name, Folder &folder) const
{
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    return folder.adopt(fd);
}

std::error_code RunFolder::move(const Folder &from, const QString &name, const Folder &to) const
{
    const QByteArray encoded = QFile::encodeName(name);
    if (::renameat(from.m_fd, encoded.constData(), to.m_fd, encoded.constData()) != 0)
        return lastError();
    return {};
}

void RunFolder::remove(const QString &name) const
{
    const QByteArray encoded = QFile::encodeName(name);
    const int fd = ::openat(m_fd, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        ::unlinkat(m_fd, encoded.constData(), 0);
        return;
    }
    removeFolder(m_fd, encoded.constData(), fd);
    ::close(fd);
}
