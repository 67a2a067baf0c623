#pragma once

#include "core/platform/folder.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <system_error>

// Tells, by inotify, when other programs have read the files below a folder (Linux): a file
// counts as read once it has been closed after being opened for reading. The folders are
// watched through their handles; no path is followed.
class ReadWatch
{
public:
    using Clock = std::chrono::steady_clock;

    ReadWatch() = default;
    ~ReadWatch();
    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    // Watches every file below folder as it is now, and the folders it is in. Where inotify
    // cannot watch, the watch has no handle and never finds every file read.
    std::error_code watch(const Folder &folder);

    // Readable while events wait: for poll() or a socket notifier; -1 without a watch.
    int handle() const { return m_fd; }
    // Takes the events that wait.
    void takeEvents();

    // Whether every file has been read. Never once the system dropped events it could not
    // keep: then only the time since the last read tells.
    bool allRead() const { return !m_lost && m_unreadCount == 0; }
    // When a file or a folder was last read, or the watch began.
    Clock::time_point lastRead() const { return m_lastRead; }

private:
    void watchBelow(int fd);

    int m_fd = -1;
    std::map<int, std::set<std::string>> m_unread;  // the files not read yet, by folder watched
    std::size_t m_unreadCount = 0;
    bool m_lost = false;
    Clock::time_point m_lastRead = Clock::now();
};
