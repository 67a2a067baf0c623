#pragma once

#include <cstdint>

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
