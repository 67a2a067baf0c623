#pragma once

#include "core/platform/filestamp.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

// A folder held open: what is made in it lands in this very folder, whatever happens to its
// path meanwhile. Its children are opened from it without following links. Every failure is
// the system's own error code.
class Folder
{
public:
    Folder() = default;
    ~Folder();
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    // Opens the folder at path, following links on the way: it is where the user put it.
    std::error_code open(const std::filesystem::path &path);

    enum class Child {
        Opened,  // the folder existed or was made
        IsLink,  // a symbolic link, junction or other reparse point: neither followed nor opened
        IsMountPoint,  // another file system, or another part of one, mounted here: not entered
        Failed,
    };
    // Opens the folder called name (one component) in this one, making it when missing.
    Child openChild(const std::filesystem::path &name, Folder &child, std::error_code &error) const;

    std::error_code stamp(FileStamp &stamp) const;

    // Why no file may be made in this folder (a read-only file system, no permission for the
    // user, the immutable attribute); none when one may. Windows tells that only when one is
    // made: there it is always none.
    std::error_code refusesNewFiles() const;

    // What is called name (one component) in this folder, looked at without following a link.
    struct Entry
    {
        enum class Kind { File, Folder, Link } kind = Kind::File;
        FileStamp stamp;
        // Why the file may not be replaced (read-only, a running program, on Windows held open
        // by another program); none when it may.
        std::error_code writeRefused;
        // Off Windows, a file that may be run as a program: one of its execute bits is set.
        bool executable = false;
    };
    // Fills in entry, or empties it when nothing of that name is there.
    std::error_code lookUp(const std::filesystem::path &name, std::optional<Entry> &entry) const;

    // Whether the folder has been removed since it was opened: what is made in it then goes
    // nowhere. Never on Windows, where an open folder cannot be removed.
    bool isGone() const;

private:
    friend class SaveFile;
#ifdef _WIN32
    void *m_handle = nullptr;
    std::filesystem::path m_path;  // in its long form: where links are looked for
#else
    int m_fd = -1;
    // Which mount the folder belongs to: a child on another is a mount point. Zero where the
    // system does not tell; the device still tells another file system apart.
    std::uint64_t m_mount = 0;
    std::uint64_t m_device = 0;
    bool m_closeMayFail = true;  // its file system may report a write error only at a close
#endif
};
