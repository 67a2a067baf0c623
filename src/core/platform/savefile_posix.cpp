#include "core/platform/savefile.h"

#include "core/platform/posixsupport.h"
#include "core/platform/temporaryname.h"

#include <atomic>
#include <string>

#include <fcntl.h>

namespace {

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

} // namespace

std::error_code SaveFile::folderInTheWay()
{
    return {EISDIR, std::system_category()};
}

std::error_code SaveFile::create()
{
#ifdef O_TMPFILE
    // An unnamed file in the folder: no name shows until commit links the whole file in,
    // nothing is left if the process dies, and a new target costs one entry in its folder
    // instead of a temporary one and a rename.
    static const bool canLink = ::access("/proc/self/fd", X_OK) == 0;
    if (canLink && !m_options.namedTemporaryOnly) {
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
        if (m_fd >= 0) {
            if (const std::error_code error = stampOf(m_fd, m_made)) {
                // Not known as the tool's own, it is not removed either.
                closeIfOpen(m_fd);
                m_temporary.clear();
                return error;
            }
            return {};
        }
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

std::error_code SaveFile::closeReporting(int fd) const
{
    if (::close(fd) != 0)
        return lastError();
    if (m_options.closeFailsWith)
        return {m_options.closeFailsWith, std::system_category()};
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
    // Known as the file made, in case the close below fails once it has a name.
    if ((m_closeMayFail || m_options.closeFailsWith) && (error = stampOf(m_fd, m_made))) {
        discard();
        return error;
    }
    if (linkIn(m_fd, m_folder, m_name.c_str())) {
        // The flush has run: a close that still fails leaves no file rather than a doubtful one.
        if ((error = closeReporting(std::exchange(m_fd, -1))))
            removeIfMade(m_name.c_str());
        return error;
    }
    if (errno != EEXIST) {
        error = lastError();
        discard();
        return error;
    }
    // The target exists: a temporary name, which is then renamed over it.
    if ((error = stampOf(m_fd, m_made))) {
        discard();
        return error;
    }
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
    if (m_options.beforeRename)
        m_options.beforeRename();
    if (::renameat(m_folder, m_temporary.c_str(), m_folder, m_name.c_str()) != 0)
        return lastError();
    m_temporary.clear();
    return {};
}

void SaveFile::removeIfMade(const char *name) const
{
    // Another file may have taken the name meanwhile: only the file this made goes.
    struct stat status {};
    if (::fstatat(m_folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && stampOf(status).isSameFile(m_made))
        ::unlinkat(m_folder, name, 0);
}

void SaveFile::discard()
{
    closeIfOpen(m_fd);
    if (!m_temporary.empty())
        removeIfMade(m_temporary.c_str());
    m_temporary.clear();
}
