#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

// Byte-exact file access, and folders walked without following links. Every failure is the
// system's own error code, with its number and its description.

// What makes a file the one it was: which file it is (device and inode, or volume and file
// ID), its length, the last change of its bytes, and the last change of the file itself, which
// no one can set back (a rewrite in place with its old modification time restored still moves it).
struct FileStamp
{
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // in the system's own unit: compared, never shown
    std::int64_t changed = 0;   // likewise

    bool isSameFile(const FileStamp &other) const
    {
        return volume == other.volume && file == other.file;
    }
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// A file opened for reading only; opening never creates it.
class InputFile
{
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Opens path, closing the file opened before, if any.
    std::error_code open(const std::filesystem::path &path);
    std::error_code stamp(FileStamp &stamp) const;

    // Reads buffer.size() bytes at offset into buffer; count says how many arrived, which is
    // fewer only where the file ends.
    std::error_code readAt(std::int64_t offset, std::span<char> buffer, std::size_t &count) const;

private:
    friend class RangeCopier;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

// A folder held open: what is made in it lands in this very folder, whatever happens to its
// path meanwhile.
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

    // The stamp of what is called name (one component) in this folder, not following a link;
    // none when it cannot be read, as when nothing of that name is there.
    std::optional<FileStamp> childStamp(const std::filesystem::path &name) const;

    // Removes this tool's own temporary files in the folder that a run before this one left
    // (see SaveFile), and nothing else.
    void removeStaleTemporaries() const;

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
    bool m_closeMayFail = true;  // the file system may report a write error only at a close
#endif
};

// A file written all or nothing into a folder: the bytes go to a new file in it, unnamed where
// the system allows (Linux), else under a temporary name of the tool's own (see
// temporaryname.h), which Windows deletes should the process die, and commit() gives it the
// target's name once every byte is written and the file is closed, so that a write error the
// file system reports only at the close (network file systems do) leaves the former file.
// Until then, after any failure and if the process dies, a former file of the target's name is
// untouched. Destroyed without commit, it removes the new file.
class SaveFile
{
public:
    SaveFile() = default;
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
    void discard();
#ifndef _WIN32
    // Renames the new file, closed, from its temporary name to the target's.
    std::error_code renameTemporary();
#endif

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
#endif
};

// Appends byte ranges of one file to a SaveFile: in the kernel where the system can (Linux's
// copy_file_range) for all but small ranges, otherwise, and from where the kernel refuses on,
// through a buffer.
class RangeCopier
{
public:
    struct Result
    {
        std::int64_t copied = 0;  // fewer than asked for only where the source ends
        std::error_code error;
        bool whileReading = false;  // the error is the source's, not the target's
    };

    // Appends up to count bytes of from, starting at offset, to to.
    Result copy(const InputFile &from, std::int64_t offset, std::int64_t count, SaveFile &to);

private:
    // Goes on from what result has copied already, through a buffer of at most 1 MiB.
    Result copyThroughBuffer(const InputFile &from, std::int64_t offset, std::int64_t count,
                             SaveFile &to, Result result);

    std::vector<char> m_buffer;
    bool m_kernelRefused = false;
};

// The executable and every library and plugin the process has loaded, as files.
std::vector<FileStamp> loadedFileStamps();

// Ways into paths that the system takes seldom, for tests. Off unless a test sets them.
namespace FileTesting {
// Writes under a temporary name even where the system has unnamed files.
inline bool namedTemporaryOnly = false;
// Runs between naming the new file with its temporary name and renaming it to the target's.
inline std::function<void()> beforeRename;
// The kernel's copy refuses (as a file system without it would) after this many steps; never
// when negative.
inline int kernelCopyRefusedAfter = -1;
// Closing the new file fails with this error, as where the file system reports a late write
// error at the close; none when zero.
inline int closeFailsWith = 0;
} // namespace FileTesting
