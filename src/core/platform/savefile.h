#pragma once

#include "core/platform/filestamp.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <system_error>

class Folder;

// Ways into a SaveFile's paths that the system takes seldom, for tests; off by default.
struct SaveFileOptions
{
    // Writes under a temporary name even where the system has unnamed files.
    bool namedTemporaryOnly = false;
    // Runs between naming the new file with its temporary name and renaming it over the target.
    std::function<void()> beforeRename{};
    // Closing the new file fails with this error, as where the file system reports a late
    // write error at the close; none when zero.
    int closeFailsWith = 0;
};

// A file written all or nothing into a folder: the bytes go to a new file in it, unnamed where
// the system allows (Linux), else under a temporary name (see temporaryname.h), which Windows
// deletes should the process die, and commit() gives it the target's name once every byte is
// written and the file is closed, so that a write error the file system reports only at the
// close (network file systems do) leaves the former file. Until then, after any failure and if
// the process dies, a former file of the target's name is untouched. Destroyed without commit,
// it removes the new file: the file it made, known by the file it is from the moment it was
// made, never another that has taken its name.
class SaveFile
{
public:
    explicit SaveFile(const SaveFileOptions &options = {});
    ~SaveFile();
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;

    // Prepares the file called name (one component) in folder, which must stay open until
    // the SaveFile is committed or destroyed. Refuses a folder of that name and a former file
    // that may not be written, as opening it for writing would. A link of that name is what
    // commit() replaces, never what it points to.
    std::error_code open(const Folder &folder, const std::filesystem::path &name);

    // The file that committing would replace, when it is a file and not a link; known also
    // when open() refuses it.
    const std::optional<FileStamp> &former() const { return m_former; }

    // Appends all of bytes.
    std::error_code write(std::span<const char> bytes);

    std::error_code commit();

private:
    friend class RangeCopier;

    // The system's parts: the error of a folder standing at the target, making the new file,
    // and removing it again.
    static std::error_code folderInTheWay();
    std::error_code create();
    void discard();
#ifndef _WIN32
    std::error_code closeReporting(int fd) const;
    std::error_code renameTemporary();
    void removeIfMade(const char *name) const;
#endif

    const SaveFileOptions m_options;
    std::optional<FileStamp> m_former;
    std::filesystem::path m_name;
    std::filesystem::path m_temporary;  // empty while the new file has no name
#ifdef _WIN32
    void *m_handle = nullptr;
    void *m_folder = nullptr;
#else
    int m_fd = -1;
    int m_folder = -1;
    bool m_closeMayFail = true;
    FileStamp m_made;  // the new file, known once it may have a name
#endif
};
