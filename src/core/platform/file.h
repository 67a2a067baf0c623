#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

// Byte-exact file access. Every failure is the system's own error code, with its number and
// its description.

// Creates the folder at path unless a folder is there already.
std::error_code createFolder(const std::filesystem::path &path);

// A file opened for reading only; opening never creates it.
class InputFile
{
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    std::error_code open(const std::filesystem::path &path);
    std::error_code size(std::int64_t &size) const;

    // Reads buffer.size() bytes at offset into buffer; count says how many arrived, which is
    // fewer only where the file ends.
    std::error_code readAt(std::int64_t offset, std::span<char> buffer, std::size_t &count) const;

private:
    friend class SaveFile;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
#endif
};

// A file written all or nothing: the bytes go to a new file beside the target, unnamed where
// the system allows (Linux) or under a temporary name, which commit() links or renames to the
// target's name. Until then, after any failure and if the process dies, a former file of the
// target's name is untouched. Destroyed without commit, it removes the new file.
class SaveFile
{
public:
    SaveFile() = default;
    ~SaveFile();
    SaveFile(const SaveFile &) = delete;
    SaveFile &operator=(const SaveFile &) = delete;

    // Refuses a former target that may not be written, as opening it for writing would, and
    // a folder.
    std::error_code open(const std::filesystem::path &target);

    // Whether committing would replace input itself, under this or another name.
    bool replaces(const InputFile &input) const;

    // Appends all of bytes.
    std::error_code write(std::span<const char> bytes);

    std::error_code commit();

private:
#ifndef _WIN32
    std::error_code linkUnnamed();
#endif
    void discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
#ifdef _WIN32
    void *m_handle = nullptr;
#else
    int m_fd = -1;
    bool m_targetExists = false;
    std::uint64_t m_targetDevice = 0;
    std::uint64_t m_targetInode = 0;
#endif
};
