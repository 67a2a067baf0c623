#include "file.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>

#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

constexpr std::size_t BufferSize = 1 << 20;

std::error_code lastError()
{
    return {int(::GetLastError()), std::system_category()};
}

HANDLE handleOf(void *handle)
{
    return static_cast<HANDLE>(handle);
}

std::filesystem::path temporaryBeside(const std::filesystem::path &target)
{
    static constexpr wchar_t Letters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(Letters) - 2);
    std::wstring suffix = L".";
    for (int i = 0; i < 6; ++i)
        suffix += Letters[pick(random)];
    suffix += L".part";
    std::filesystem::path temporary = target;
    temporary += suffix;
    return temporary;
}

} // namespace

InputFile::~InputFile()
{
    if (m_handle)
        ::CloseHandle(handleOf(m_handle));
}

std::error_code InputFile::open(const std::filesystem::path &path)
{
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    m_handle = handle;
    return {};
}

std::error_code InputFile::size(std::int64_t &size) const
{
    LARGE_INTEGER value{};
    if (!::GetFileSizeEx(handleOf(m_handle), &value))
        return lastError();
    size = value.QuadPart;
    return {};
}

std::error_code InputFile::readAt(std::int64_t offset, std::span<char> buffer,
                                  std::size_t &count) const
{
    count = 0;
    while (count < buffer.size()) {
        const std::int64_t at = offset + std::int64_t(count);
        OVERLAPPED position{};
        position.Offset = DWORD(at & 0xFFFFFFFF);
        position.OffsetHigh = DWORD(at >> 32);
        const DWORD want = DWORD(std::min<std::size_t>(buffer.size() - count, BufferSize));
        DWORD got = 0;
        if (!::ReadFile(handleOf(m_handle), buffer.data() + count, want, &got, &position)) {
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

SaveFile::~SaveFile()
{
    discard();
}

std::error_code SaveFile::open(const std::filesystem::path &target)
{
    m_target = target;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = temporaryBeside(target);
        const HANDLE handle = ::CreateFileW(m_temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = handle;
            return {};
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    const std::error_code error = lastError();
    m_temporary.clear();
    return error;
}

std::error_code SaveFile::appendFrom(const InputFile &input, std::int64_t offset,
                                     std::int64_t count, std::int64_t &copied)
{
    return appendByBuffer(input, offset, count, copied);
}

std::error_code SaveFile::appendByBuffer(const InputFile &input, std::int64_t offset,
                                         std::int64_t count, std::int64_t &copied)
{
    copied = 0;
    const std::size_t needed = std::size_t(std::min<std::int64_t>(count, BufferSize));
    if (m_buffer.size() < needed)
        m_buffer.resize(needed);
    while (copied < count) {
        const std::size_t want = std::size_t(std::min<std::int64_t>(count - copied, BufferSize));
        std::size_t got = 0;
        if (const std::error_code error = input.readAt(offset + copied, {m_buffer.data(), want}, got))
            return error;
        DWORD written = 0;
        if (got > 0 && !::WriteFile(handleOf(m_handle), m_buffer.data(), DWORD(got), &written, nullptr))
            return lastError();
        copied += std::int64_t(got);
        if (got < want)
            break;
    }
    return {};
}

std::error_code SaveFile::commit()
{
    const HANDLE handle = handleOf(std::exchange(m_handle, nullptr));
    if (!::CloseHandle(handle)) {
        const std::error_code error = lastError();
        discard();
        return error;
    }
    // Fails on a read-only former file, as opening it for writing would.
    if (!::MoveFileExW(m_temporary.c_str(), m_target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const std::error_code error = lastError();
        discard();
        return error;
    }
    m_temporary.clear();
    return {};
}

void SaveFile::discard()
{
    if (m_handle)
        ::CloseHandle(handleOf(std::exchange(m_handle, nullptr)));
    if (!m_temporary.empty())
        ::DeleteFileW(m_temporary.c_str());
    m_temporary.clear();
}
