/*
 * Does the InputFile work on a Windows handle, which open() or adopt() puts in place of the one
 * held before. Each read carries its own offset, so threads reading at once do not depend on the
 * handle's file pointer.
 */
#include "core/platform/inputfile.h"

#include "core/platform/windowssupport.h"

#include <algorithm>

InputFile::~InputFile()
{
    closeIfOpen(m_handle);
}

std::error_code InputFile::open(const std::filesystem::path &path)
{
    closeIfOpen(m_handle);
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    m_handle = handle;
    return {};
}

std::error_code InputFile::adopt(NativeHandle handle)
{
    closeIfOpen(m_handle);
    FileStamp stamp;
    // Taking a stamp proves the handle usable before m_handle takes it over.
    if (std::error_code error = stampOf(handleOf(handle), stamp))
        return error;
    m_handle = handle;
    return {};
}

NativeHandle InputFile::nativeHandle() const
{
    return m_handle;
}

std::error_code InputFile::stamp(FileStamp &stamp) const
{
    return stampOf(handleOf(m_handle), stamp);
}

std::error_code InputFile::readAt(std::int64_t offset, std::span<char> buffer,
                                  std::size_t &count) const
{
    count = 0;
    while (count < buffer.size()) {
        const std::int64_t at = offset + std::int64_t(count);
        OVERLAPPED position{};
        // The 64-bit offset goes in as two halves: 0x100000005 becomes Offset 5 and OffsetHigh 1.
        position.Offset = DWORD(at & 0xFFFFFFFF);
        position.OffsetHigh = DWORD(at >> 32);
        // ReadFile counts in a DWORD, so a larger buffer is filled over several rounds.
        const DWORD want = DWORD(std::min<std::size_t>(buffer.size() - count, MaxTransfer));
        DWORD got = 0;
        if (!::ReadFile(handleOf(m_handle), buffer.data() + count, want, &got, &position)) {
            // With a position given, a read starting at the end fails with this code; it counts as
            // the end, not as an error.
            if (::GetLastError() == ERROR_HANDLE_EOF)
                break;
            return lastError();
        }
        if (got == 0)
            break;
        count += got;
    }
    return {};
}
