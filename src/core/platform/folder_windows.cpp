#include "core/platform/folder.h"

#include "core/platform/systemerror.h"
#include "core/platform/windowssupport.h"

namespace {

// The attributes of name as its folder lists it: a link there shows as a reparse point even
// where opening it would not tell (Wine opens what a link leads to whatever it is asked).
DWORD listedAttributes(const std::filesystem::path &folder, const std::wstring &name)
{
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileExW((folder / name).c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return INVALID_FILE_ATTRIBUTES;
    ::FindClose(search);
    return found.dwFileAttributes;
}

bool isListedAsLink(const std::filesystem::path &folder, const std::wstring &name)
{
    const DWORD attributes = listedAttributes(folder, name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Why the file called name in folder cannot be renamed over: another program that holds it
// open without sharing its deletion (a sharing violation); none when it can. Renaming over it
// would fail only once every byte had been copied, and as access denied.
std::error_code replaceRefused(HANDLE folder, const std::wstring &name)
{
    HANDLE handle = nullptr;
    constexpr ULONG ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const NTSTATUS status = openIn(folder, name, DELETE, ShareAll, FILE_OPEN,
                                   FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, handle);
    if (NT_SUCCESS(status)) {
        ::CloseHandle(handle);
        return {};
    }
    const std::error_code error = ntError(status);
    return systemErrorKind(error) == SystemErrorKind::InUse ? error : std::error_code();
}

} // namespace

Folder::~Folder()
{
    closeIfOpen(m_handle);
}

Folder::Folder(Folder &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_path(std::move(other.m_path))
{
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    if (this != &other) {
        closeIfOpen(m_handle);
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
    }
    return *this;
}

// Held without sharing the right to delete: while open, the folder can be neither renamed nor
// removed, and nor can any folder above it.
std::error_code Folder::open(const std::filesystem::path &path)
{
    closeIfOpen(m_handle);
    const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        const std::error_code error = info.dwFileAttributes ? std::error_code(ERROR_DIRECTORY, std::system_category())
                                                            : lastError();
        ::CloseHandle(handle);
        return error;
    }
    m_handle = handle;
    m_path = path;
    return {};
}

// A mount point inside a folder is a reparse point on Windows: a link here.
Folder::Child Folder::openChild(const std::filesystem::path &name, Folder &child,
                                std::error_code &error) const
{
    HANDLE handle = nullptr;
    const NTSTATUS status = openIn(handleOf(m_handle), name.native(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN_IF,
                                   FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT, handle);
    if (!NT_SUCCESS(status)) {
        // A link to a file is no folder either.
        if (isListedAsLink(m_path, name.native()))
            return Child::IsLink;
        error = ntError(status);
        return Child::Failed;
    }
    if (isReparsePoint(handle) || isListedAsLink(m_path, name.native())) {
        ::CloseHandle(handle);
        return Child::IsLink;
    }
    closeIfOpen(child.m_handle);
    child.m_handle = handle;
    child.m_path = m_path / name;
    return Child::Opened;
}

std::error_code Folder::stamp(FileStamp &stamp) const
{
    return stampOf(handleOf(m_handle), stamp);
}

std::error_code Folder::refusesNewFiles() const
{
    // The read-only attribute of a folder does not keep files out of it, and what the folder's
    // rights allow the user is known for certain only by making one.
    return {};
}

std::error_code Folder::lookUp(const std::filesystem::path &name, std::optional<Entry> &entry) const
{
    entry.reset();
    HANDLE handle = nullptr;
    const NTSTATUS status = openIn(handleOf(m_handle), name.native(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   FILE_OPEN, FILE_OPEN_REPARSE_POINT, handle);
    if (!NT_SUCCESS(status))
        return status == ObjectNameNotFound ? std::error_code() : ntError(status);
    Entry found;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(handle, &info) && !stampOf(handle, found.stamp);
    const bool link = isReparsePoint(handle);
    const std::error_code error = known ? std::error_code() : lastError();
    ::CloseHandle(handle);
    if (error)
        return error;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        found.kind = Entry::Kind::Folder;
    else if (link)
        found.kind = Entry::Kind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
        found.writeRefused = withKind({ERROR_ACCESS_DENIED, std::system_category()},
                                      SystemErrorKind::ReadOnlyFile);
    else
        found.writeRefused = replaceRefused(handleOf(m_handle), name.native());
    entry = found;
    return {};
}

bool Folder::isGone() const
{
    return false;
}
