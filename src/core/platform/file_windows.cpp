#include "file.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

// ReadFile and WriteFile take at most a DWORD of bytes at a time.
constexpr std::size_t MaxTransfer = 1u << 30;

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

// Writing where a folder is fails with ERROR_ACCESS_DENIED, whose text does not say why: this
// keeps the system's number and text and adds the reason.
class FolderInTheWay final : public std::error_category
{
public:
    const char *name() const noexcept override { return "folder in the way"; }

    std::string message(int code) const override
    {
        return std::system_category().message(code) + " (a folder of that name is in the way)";
    }
};

std::error_code folderInTheWay()
{
    static const FolderInTheWay category;
    return {ERROR_ACCESS_DENIED, category};
}

} // namespace

std::error_code createFolder(const std::filesystem::path &path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    if (!::CreateDirectoryW(path.c_str(), nullptr))
        return lastError();
    return {};
}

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
        const DWORD want = DWORD(std::min<std::size_t>(buffer.size() - count, MaxTransfer));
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
    // Replacing a folder or a read-only file fails, but only once every byte had been copied.
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return folderInTheWay();
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return {ERROR_ACCESS_DENIED, std::system_category()};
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

bool SaveFile::replaces(const InputFile &input) const
{
    const HANDLE other = ::CreateFileW(m_target.c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (other == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION mine{};
    BY_HANDLE_FILE_INFORMATION theirs{};
    const bool same = ::GetFileInformationByHandle(handleOf(input.m_handle), &mine)
            && ::GetFileInformationByHandle(other, &theirs)
            && mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber
            && mine.nFileIndexHigh == theirs.nFileIndexHigh
            && mine.nFileIndexLow == theirs.nFileIndexLow;
    ::CloseHandle(other);
    return same;
}

std::error_code SaveFile::write(std::span<const char> bytes)
{
    for (std::size_t written = 0; written < bytes.size();) {
        const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - written, MaxTransfer));
        DWORD put = 0;
        if (!::WriteFile(handleOf(m_handle), bytes.data() + written, want, &put, nullptr))
            return lastError();
        written += put;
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
