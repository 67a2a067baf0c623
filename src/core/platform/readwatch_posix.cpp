#include "core/platform/readwatch.h"

#include "core/platform/posixsupport.h"

#include <array>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>

namespace {

constexpr std::uint32_t Events = IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE;

} // namespace

ReadWatch::~ReadWatch()
{
    closeIfOpen(m_fd);
}

std::error_code ReadWatch::watch(const Folder &folder)
{
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const int fd = m_fd < 0 ? -1 : ::fcntl(folder.m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        const std::error_code error = lastError();
        closeIfOpen(m_fd);
        m_lost = true;
        return error;
    }
    watchBelow(fd);
    m_lastRead = Clock::now();
    return {};
}

// Watches the folder open as fd, which it closes, and every folder below it. A folder that
// cannot be watched leaves its files out of the count, and so the watch ends by time alone.
void ReadWatch::watchBelow(int fd)
{
    // The handle's own entry in /proc names the folder itself, wherever it is now.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int watched = ::inotify_add_watch(m_fd, self.c_str(), Events | IN_ONLYDIR);
    DIR *dir = ::fdopendir(fd);
    if (watched < 0 || !dir) {
        m_lost = true;
        if (dir)
            ::closedir(dir);
        else
            ::close(fd);
        return;
    }
    std::set<std::string> &unread = m_unread[watched];
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) {
            watchBelow(child);
        } else if (unread.insert(name).second) {
            ++m_unreadCount;
        }
    }
    ::closedir(dir);
}

void ReadWatch::takeEvents()
{
    alignas(inotify_event) std::array<char, 16384> buffer;
    for (;;) {
        const ssize_t length = ::read(m_fd, buffer.data(), buffer.size());
        if (length <= 0)
            return;
        for (ssize_t at = 0; at < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer.data() + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                m_lost = true;
                continue;
            }
            m_lastRead = Clock::now();
            if (!(event->mask & IN_CLOSE_NOWRITE) || (event->mask & IN_ISDIR) || event->len == 0)
                continue;
            const auto folder = m_unread.find(event->wd);
            if (folder != m_unread.end() && folder->second.erase(event->name) > 0)
                --m_unreadCount;
        }
    }
}
