#pragma once

#include "core/platform/filestamp.h"
#include "core/platform/nativehandle.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

// A file opened for reading only; opening never creates it. Every failure is the system's own
// error code, with its number and its description. Reads may come from several threads at once.
class InputFile
{
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Opens path, closing the file opened before, if any.
    std::error_code open(const std::filesystem::path &path);
    // Takes over handle, a file this process was given open for reading, closing the file
    // opened before, if any; it is closed with the InputFile. Fails where handle is no open
    // file.
    std::error_code adopt(NativeHandle handle);
    // The system's handle of the file, which stays the InputFile's: for another process to be
    // given a handle of its own to the same file.
    NativeHandle nativeHandle() const;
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
